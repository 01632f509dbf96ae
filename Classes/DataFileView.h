#pragma once

#include <string>
#include <vector>

#include "ct/base.h"
#include "ct/ui.h"

namespace ct {
class ClippingNode;
}  // namespace ct
namespace ct::ui {
class ImageView;
}  // namespace ct::ui
class DataFileItem;

// The data-file album: a page with a list of the girl's 27 statuses, one entry each, reached
// ones showing her. A drag on the page moves the list between two clamps; entries near the
// page's middle show at full height and squeeze toward half height at its edges (the drum). The
// home screen keeps it hidden and opens it; addTouchLayer() then lays a catcher under it so that
// a tap outside closes it.
class DataFileView : public ct::ui::Widget {
  public:
    static constexpr const char* kMaskFile = "view_mask.png";
    static constexpr int kMaskZOrder = 2;
    static constexpr const char* kCloseSound = "se_album.mp3";
    static constexpr float kCloseScale = 0.2f;
    // Room kept above and below the open page, in screen points: the home bar stays in sight.
    static constexpr float kOpenMargin = 120;
    static constexpr double kCloseSeconds = 0.1;
    // The highest the first entry's centre may be dragged, in the page's points.
    static constexpr float kMaxTopItemY = 3164;
    // The list shows from this far above the page's bottom edge to this far below its top.
    static constexpr float kClipBottomInset = 5;
    static constexpr float kClipTopInset = 3;
    static constexpr int kValueCount = 3;
    // Tags the closing on the album, so an album opened again meanwhile can cancel it.
    static constexpr int kCloseActionTag = 0x0a1b;

    static DataFileView* createWithFile(const std::string& file);
    using ct::ui::Widget::init;
    bool init(const std::string& file);
    void onEnter() override;

    // Places the item below the last one and appends it to the list.
    void pushBackCustomItem(DataFileItem* item);
    // Places one item (centred across the page, below the last one, or at the page's middle as
    // the first) and adds it to the page.
    void addItem(DataFileItem* item);
    // The drum: each item's vertical scale from its place on the page.
    void resetItemScale();
    // The list from the top item y down, after the drum of the places before.
    void resetItemPosition();
    // The page's touch handler: a drag moves the list.
    void touchEvent(ct::Ref* sender, ct::ui::TouchEventType type);
    // A tap outside the album (on a catcher laid under it in its parent) closes it.
    void addTouchLayer();
    // The scale the album opens at: the page whole, as laid out where the screen is high enough,
    // smaller where not (4:3), with kOpenMargin above and below it.
    [[nodiscard]] float getOpenScale() const;

    [[nodiscard]] const std::vector<DataFileItem*>& getItems() const { return _items; }
    [[nodiscard]] ct::ui::ImageView* getBackgroundImage() const { return _backgroundImage; }
    [[nodiscard]] float getTopItemY() const { return _topItemY; }
    [[nodiscard]] const ct::Vec2& getLastTouchPoint() const { return _lastTouchPoint; }

  private:
    // The top item y within its clamps: the page's middle below, kMaxTopItemY above.
    void clampTopItemY();
    void onCloseCatcher(ct::ui::Widget* catcher, ct::ui::TouchEventType type);
    // Ends a closing still under way: its catcher goes, the album stays as it is now.
    void cancelClosing();

    // Not owned: the items are children of the background image, which is a child of our
    // clipping node.
    std::vector<DataFileItem*> _items;
    ct::ui::ImageView* _backgroundImage = nullptr;
    float _topItemY = 0;
    ct::Vec2 _lastTouchPoint;
    // The catcher whose tap is closing the album, while the closing runs. Not owned: the
    // closing action keeps it, and it keeps the album; holding it here as well made a cycle that
    // nothing broke when the closing never ended (the scene or the run ended during it).
    ct::ui::Widget* _closingCatcher = nullptr;
};
