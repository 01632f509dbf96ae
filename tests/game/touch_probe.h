#pragma once
// A touch-enabled widget that stands for "whatever lies below" on a screen: it covers the whole
// window and counts the taps released on it.

#include "ct/platform/scene_manager.h"
#include "ct/ui/widget.h"

namespace game::test {

class TouchProbe : public ct::ui::Widget {
  public:
    static TouchProbe* create() {
        auto* probe = ct::createAutoreleased<TouchProbe>();
        const ct::Size window = ct::SceneManager::getInstance()->getWinSize();
        probe->setContentSize(window);
        probe->setAnchorPoint({0, 0});
        probe->setTouchEnabled(true);
        probe->addTouchEventListener([probe](ct::Ref*, ct::ui::TouchEventType type) {
            probe->taps += type == ct::ui::TouchEventType::Ended;
        });
        return probe;
    }

    int taps = 0;
};

// The middle of `node`'s content box in world points.
inline ct::Vec2 centreOf(const ct::Node* node) {
    const ct::Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

}  // namespace game::test
