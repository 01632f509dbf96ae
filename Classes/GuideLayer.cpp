#include "GuideLayer.h"

#include <string>
#include <utility>

#include "ContentHelpers.h"
#include "Girl.h"
#include "ct/actions.h"
#include "ct/audio.h"
#include "ct/base.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/ui.h"

namespace {

// A missing text is reported and read as empty: the sequence still runs to its callback.
std::string readText(const ct::ValueMap& guide, const char* key) {
    const ct::Value* text =
        ct::require(guide, key, GuideLayer::kConfigFile, ct::Value::Type::String);
    std::string result = text != nullptr ? text->asString() : std::string();
    formatStringLF(result);
    return result;
}

// The closing line and the shade fade out together (the picture shows again); then the end.
void fadeBack(const ct::RefPtr<GuideLayer>& layer, const std::function<void()>& callback) {
    // The home screen's bar comes over the picture when this ends: its pictures are decoded
    // meanwhile, not in the frame that first shows them.
    ct::decodeCoveredPictures();
    layer->getClosingLabel()->runAction(ct::FadeOut::create(GuideLayer::kFadeOutSeconds));
    layer->getShade()->runAction(ct::Sequence::create(
        {ct::FadeOut::create(GuideLayer::kFadeOutSeconds), ct::CallFunc::create([callback] {
             if (callback) {
                 callback();
             }
         })}));
}

// Over the black screen the closing line fades in and stays a while.
void showClosing(const ct::RefPtr<GuideLayer>& layer, const std::function<void()>& callback) {
    layer->getClosingLabel()->runAction(ct::Sequence::create(
        {ct::FadeIn::create(GuideLayer::kClosingFadeInSeconds),
         ct::DelayTime::create(GuideLayer::kClosingHoldSeconds),
         ct::CallFunc::create([layer, callback] { fadeBack(layer, callback); })}));
}

// The story has left the top edge: the screen goes black.
void darken(const ct::RefPtr<GuideLayer>& layer, const std::function<void()>& callback) {
    layer->getShade()->runAction(ct::Sequence::create(
        {ct::FadeTo::create(GuideLayer::kDarkenSeconds, 255),
         ct::CallFunc::create([layer, callback] { showClosing(layer, callback); })}));
}

}  // namespace

GuideLayer* GuideLayer::create() {
    return ct::createAutoreleased<GuideLayer>();
}

bool GuideLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    const ct::Size win = ct::SceneManager::getInstance()->getWinSize();

    _startPicture = ct::ui::ImageView::create(kPicture);
    _startPicture->setPosition(win.width / 2, win.height / 2);
    addChild(_startPicture);

    _shade = ct::ColorLayer::create(ct::Color4B(0, 0, 0, 255));
    addChild(_shade);

    // Nothing beneath the guide reacts to touches on its picture.
    _startPicture->setTouchEnabled(true);

    _storyLabel = ct::Label::create();

    ct::ValueMap guide;
    loadConfig(guide, kConfigFile);
    const std::string story = readText(guide, kStoryKey);
    const std::string closing = readText(guide, kClosingKey);

    _storyLabel->setString(story);
    _storyLabel->setSystemFontSize(kFontSize);
    _storyLabel->setDimensions(kStoryWidth, 0);
    _storyLabel->setHorizontalAlignment(ct::TextAlignment::Center);
    _storyLabel->setColor(ct::Color3B::WHITE);
    addChild(_storyLabel);
    _storyLabel->setPosition(kStoryParkedX, 0);

    _closingLabel = ct::Label::create();
    _closingLabel->setString(closing);
    _closingLabel->setPosition(win.width / 2, win.height / 2);
    _closingLabel->setOpacity(0);
    _closingLabel->setHorizontalAlignment(ct::TextAlignment::Center);
    _closingLabel->setColor(ct::Color3B::WHITE);
    _closingLabel->setSystemFontSize(kFontSize);
    addChild(_closingLabel);

    // Replaces the music the home screen has just started.
    ct::AudioEngine* audio = ct::AudioEngine::getInstance();
    audio->preloadBackgroundMusic(kMusic);
    audio->playBackgroundMusic(kMusic, true);
    return true;
}

void GuideLayer::startAnimationWithCallBack(std::function<void()> callback) {
    const ct::Size win = ct::SceneManager::getInstance()->getWinSize();
    const float h = _storyLabel->getContentSize().height;

    _shade->setOpacity(0);
    _shade->runAction(ct::FadeTo::create(kDimSeconds, kDimOpacity));

    // Half the label's height either way: its top starts at the bottom edge and its bottom ends
    // at the top edge, however many lines it has.
    _storyLabel->setPosition(win.width / 2, -h / 2);
    _storyLabel->runAction(ct::Sequence::create(
        {ct::DelayTime::create(kScrollDelay),
         ct::MoveTo::create(kScrollSeconds, ct::Vec2(win.width / 2, win.height + h / 2)),
         ct::CallFunc::create(
             [layer = ct::RefPtr<GuideLayer>(this), callback] { darken(layer, callback); })}));
}
