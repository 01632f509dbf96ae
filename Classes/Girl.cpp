#include "Girl.h"

#include <cstdlib>
#include <iterator>

#include "ContentHelpers.h"
#include "GameConstants.h"
#include "ct/actions.h"
#include "ct/base.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/ui.h"

Girl* Girl::createWithInfo(int faces, int body, int personality, int sound, bool touchable) {
    return ct::createAutoreleased<Girl>(faces, body, personality, sound, touchable);
}

bool Girl::init(int faces, int body, int personality, int sound, bool touchable) {
    if (!Widget::init()) {
        return false;
    }
    _soundValue = sound;
    // The engine's clock, not the system's: a run with a set time stays repeatable (the play
    // field and the digit rolls draw from the same generator).
    srand48(static_cast<long>(ct::Clock::now()));

    ct::ValueMap girlConfig;
    loadConfig(girlConfig, kGirlConfigFile);
    const std::string statusKey = getStatusString(faces, body, personality);
    const ct::Value* status =
        ct::require(girlConfig, statusKey, kGirlConfigFile, ct::Value::Type::String);
    _statusFile = status != nullptr ? status->asString() : "";
    if (status != nullptr && _statusFile.empty()) {
        ct::logContentError(kGirlConfigFile, statusKey, "is empty, expected a status file name");
        status = nullptr;
    }
    if (status != nullptr) {
        loadConfig(_statusDictionary, _statusFile);
    }
    _speechFile = statusText(kSpeakContentKey);
    if (!_speechFile.empty()) {
        loadConfig(_speechDictionary, _speechFile);
    }

    // Without a layout she shows no picture but keeps her bubble and her lines. A missing status
    // entry was reported already; its empty status file is not reported again.
    const ct::Value* csbFile =
        status == nullptr
            ? nullptr
            : ct::require(_statusDictionary, kCsbFileKey, _statusFile, ct::Value::Type::String);
    const std::string layoutFile = csbFile != nullptr ? csbFile->asString() : "";
    if (!layoutFile.empty()) {
        _layoutNode = ct::LayoutLoader::createNode(layoutFile);
        addChild(_layoutNode);
        _timeline = ct::LayoutLoader::createTimeline(layoutFile);
        _layoutNode->runAction(_timeline.get());
    } else {
        _layoutNode = ct::Node::create();
        addChild(_layoutNode);
    }
    const ct::Size layoutSize = _layoutNode->getContentSize();
    setContentSize(layoutSize);
    setAnchorPoint({0.5f, 0.5f});
    play(kBlinkKey);

    const std::string bubbleFile = statusText(kTextBackgroundKey);
    _speechBubble =
        bubbleFile.empty() ? ct::ui::ImageView::create() : ct::ui::ImageView::create(bubbleFile);
    _textLabel = ct::ui::Text::create();
    const ct::Size bubbleSize = _speechBubble->Node::getContentSize();
    _textLabel->setPosition({bubbleSize.width / 2, bubbleSize.height / 2});
    _textLabel->setTextVerticalAlignment(ct::VerticalAlignment::Center);
    _textLabel->setTextHorizontalAlignment(ct::TextAlignment::Center);
    _speechBubble->addChild(_textLabel);
    _textLabel->setFontSize(kTextFontSize);
    _textLabel->setColor(ct::Color3B::BLACK);

    _speechPlace = {layoutSize.width / 2, layoutSize.height + bubbleSize.height / 3};
    _speechBubble->setPosition(_speechPlace);
    _speechBubble->setName("SpeechBubble");
    addChild(_speechBubble);
    _speechBubble->setVisible(false);
    _textLabel->setVisible(false);

    if (touchable) {
        setTouchEnabled(true);
    }
    addTouchEventListener([this](ct::Ref*, ct::ui::TouchEventType type) { onTouch(type); });
    return true;
}

std::string Girl::statusText(const std::string& key) const {
    return ct::lookup(_statusDictionary, key).asString();
}

void Girl::play(const std::string& key) {
    if (_timeline) {
        _timeline->play(statusText(key), true);
    }
}

void Girl::speak(const std::string& text, const std::string& voice, int intervalMs) {
    if (getActionByTag(kSpeakActionTag) != nullptr) {
        return;
    }
    std::string line = text;
    formatStringLF(line);
    _speechBubble->setPosition(_speechPlace);
    if (_speechCeiling) {
        const ct::Rect box =
            getNodeToParentTransform().applyToRect(_speechBubble->getBoundingBox());
        const float scale =
            box.size.height / std::max(1.0f, _speechBubble->getContentSize().height);
        if (box.getMaxY() > *_speechCeiling && scale > 0) {
            _speechBubble->setPositionY(_speechPlace.y - (box.getMaxY() - *_speechCeiling) / scale);
        }
    }
    _speechBubble->setVisible(true);
    _textLabel->setVisible(true);
    _textLabel->setString(line);
    play(kSpeakKey);
    // The launch preloaded every voice; a player tapping her expects to hear it.
    if (!voice.empty()) {
        playEffect(voice);
    }
    ct::Action* speech = ct::Sequence::create(
        {ct::DelayTime::create(intervalMs / 1000.0), ct::CallFunc::create([this] {
             _speechBubble->setVisible(false);
             _textLabel->setVisible(false);
             play(kBlinkKey);
         })});
    speech->setTag(kSpeakActionTag);
    runAction(speech);
}

void Girl::setSize() {
    const ct::Size& layoutSize = _layoutNode->getContentSize();
    _size = ct::Size(layoutSize.width * getScale(), layoutSize.height * getScale());
}

void Girl::onTouch(ct::ui::TouchEventType type) {
    // A girl without lines has nothing to say (and no line to pick).
    if (type != ct::ui::TouchEventType::Ended || _speechDictionary.empty()) {
        return;
    }
    const long n = lrand48() % static_cast<long>(_speechDictionary.size());
    const auto& [text, voices] = *std::next(_speechDictionary.begin(), n);
    // A line without a whole voice entry for her sound value is reported and left unsaid.
    const std::string voiceKey = text + "." + toString(_soundValue);
    const ct::Value& entry = ct::lookup(voices.asValueMap(), toString(_soundValue));
    if (entry.getType() != ct::Value::Type::Map) {
        ct::logContentError(_speechFile, voiceKey, "expected a voice entry (dict)");
        return;
    }
    const ct::Value& interval = ct::lookup(entry.asValueMap(), kIntervalKey);
    const ct::Value& sound = ct::lookup(entry.asValueMap(), kSoundKey);
    if (sound.getType() != ct::Value::Type::String) {
        ct::logContentError(_speechFile, voiceKey + "." + kSoundKey, "expected a voice file name");
        return;
    }
    speak(text, sound.asString(),
          readChecked(content::kSpeechInterval, interval, _speechFile,
                      voiceKey + "." + kIntervalKey));
}

void formatStringLF(std::string& text) {
    // A replacement leaves a line break, which can start no new backslash-n with its neighbours,
    // so looking on from where it was finds what a search from the start would.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at)) {
        text.replace(at, 2, "\n");
    }
}
