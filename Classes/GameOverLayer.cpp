/*
 * Builds the closing screen of a play-through and drives it in two phases. init lays out the
 * picture, the text and the hidden hint, then starts the scroll as an action on the text label,
 * whose last step sets _scrollFinished and shows the hint. The touch listener is attached from the
 * start but passes a tap on to the callback only once that flag is set. Scene wraps the layer in a
 * scene and begins the next turn.
 */
#include "GameOverLayer.h"

#include "GoogleAD_CXX.h"
#include "ZuPlayerInfo.h"
#include "ct/actions.h"
#include "ct/audio.h"
#include "ct/base.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/ui.h"

ct::Scene* GameOverLayer::Scene(const std::string& background, const std::string& content,
                                std::function<void()> callback) {
    ct::Scene* scene = ct::Scene::create();
    // A layer that fails to initialise leaves the scene empty; the scene is still returned and the
    // new turn still starts.
    if (GameOverLayer* layer = create(background, content, std::move(callback))) {
        scene->addChild(layer);
    }
    ZuPlayerInfo::getInstance()->startNewTurn();
    return scene;
}

GameOverLayer* GameOverLayer::create(const std::string& background, const std::string& content,
                                     std::function<void()> callback) {
    return ct::createAutoreleased<GameOverLayer>(background, content, std::move(callback));
}

bool GameOverLayer::init(const std::string& background, const std::string& content,
                         std::function<void()> callback) {
    if (!Widget::init()) {
        return false;
    }
    GoogleAD_CXX::showBannerAd(false);
    _callback = std::move(callback);
    _content = content;

    const ct::Size win = ct::SceneManager::getInstance()->getWinSize();
    _background = ct::ui::ImageView::create(background);
    // Anchored at its lower left corner and left at the origin, the picture shares the layer's
    // coordinates, so the label inside it can be moved by window measures.
    _background->setAnchorPoint(ct::Vec2(0, 0));
    if (_background->getContentSize() == ct::Size()) {
        // Without a picture the screen would have nothing to tap and could never be left.
        ct::logContentError(
            "GameOver.plist", "background",
            "picture '" + background + "' cannot be read; the screen takes the window's size");
        _background->setContentSize(win);
    }
    const ct::Size& size = _background->getContentSize();

    _hintLabel = ct::Label::createWithSystemFont(kHintText, "", 30);
    _hintLabel->setPosition(win.width / 2, 100);
    _hintLabel->setColor(ct::Color3B{255, 0, 0});

    // The width wraps the text; the height follows it.
    _scrollingLabel = ct::Label::create();
    // Leaves 50 on either side of the centred text: a picture 640 wide wraps it at 540.
    _scrollingLabel->setDimensions(size.width - 100, 0);
    _scrollingLabel->setString(content);
    _background->addChild(_scrollingLabel);
    _scrollingLabel->setColor(ct::Color3B::BLACK);
    _scrollingLabel->setSystemFontSize(35);
    _scrollingLabel->setPosition(size.width / 2, size.height / 2);
    _scrollingLabel->setHorizontalAlignment(ct::TextAlignment::Center);

    addChild(_background);
    addChild(_hintLabel);
    _hintLabel->setVisible(false);
    _hintLabel->setHorizontalAlignment(ct::TextAlignment::Center);
    _background->setTouchEnabled(true);

    // Starts below the bottom edge and rises until it has left the top one.
    const float height = _scrollingLabel->getContentSize().height;
    // The position is the label's centre: a text 500 high starts at -300, its top 50 below the
    // window's bottom edge.
    _scrollingLabel->setPositionY(-(height / 2) - 50);
    // The same text rises for 500 / 25 = 20 seconds after the delay and stops with its centre 250
    // above the window's top.
    _scrollingLabel->runAction(ct::Sequence::create(
        {ct::DelayTime::create(kScrollDelay),
         ct::MoveTo::create(height / kScrollRate, ct::Vec2(win.width / 2, win.height + height / 2)),
         ct::CallFunc::create([this] { onScrollFinished(); })}));

    _background->addTouchEventListener(
        [this](ct::Ref*, ct::ui::TouchEventType type) { onBackgroundTouched(type); });

    ct::AudioEngine* audio = ct::AudioEngine::getInstance();
    audio->preloadBackgroundMusic(kMusic);
    audio->playBackgroundMusic(kMusic, true);
    return true;
}

void GameOverLayer::onScrollFinished() {
    _scrollFinished = true;
    _hintLabel->setVisible(true);
}

void GameOverLayer::onBackgroundTouched(ct::ui::TouchEventType type) {
    if (type != ct::ui::TouchEventType::Ended || !_scrollFinished) {
        return;
    }
    // Cleared before the call, so a further tap, even one arriving while the callback runs, does
    // nothing.
    _scrollFinished = false;
    if (_callback) {
        _callback();
    }
}
