#pragma once

#include <string>

#include "ct/ui.h"

namespace ct {
class Node;
}  // namespace ct
namespace ct::ui {
class Panel;
class Text;
}  // namespace ct::ui
class Girl;

// One entry of the data-file album: the girl in one status (or "no data" while that status has
// not been reached), the entry's number and two icons for each of her three values. The entry
// is anchored at its left edge and vertical middle and takes no touches, so a drag on it moves
// the album's list. It keeps nothing but its layout; the getters look the nodes up.
class DataFileItem : public ct::ui::Widget {
  public:
    static constexpr const char* kLayoutFile = "DataFileItem.csb";
    // Her 640-point picture fits the 196-point photo frame (at 0.35 her feet left it).
    static constexpr float kGirlScale = 0.28f;
    // Node paths in the layout, for lookups and content errors.
    static constexpr const char* kPanelName = "Panel_1";
    static constexpr const char* kPhotoName = "tex_photo_2";
    static constexpr const char* kNoDataName = "tex_nodata_3";
    static constexpr const char* kNumberName = "Text_2";

    // The value an icon stands for, in the order of createWithInfo's arguments.
    enum class Value { Faces, Body, Personality };

    static DataFileItem* createWithInfo(int faces, int body, int personality, bool seen,
                                        int number);
    using ct::ui::Widget::init;
    bool init(int faces, int body, int personality, bool seen, int number);
    // Value 0 hides both icons of a value, 1 hides icon 2, anything else leaves them as laid out.
    void setProperty(int faces, int body, int personality);

    // The layout's nodes, null where the layout lacks them.
    [[nodiscard]] ct::Node* getRootNode() const;
    [[nodiscard]] ct::ui::Panel* getPanel() const;
    [[nodiscard]] ct::Node* getPhoto() const;
    [[nodiscard]] ct::Node* getNoData() const;
    [[nodiscard]] ct::ui::Text* getNumberText() const;
    // Icon 1 or 2 of a value.
    [[nodiscard]] ct::Node* getIcon(Value value, int icon) const;
    // The girl in the photo frame; null for an entry not yet reached.
    [[nodiscard]] Girl* getGirl() const;

  private:
    // The layout root is our only child; tagged, so the lookups find it.
    static constexpr int kRootTag = 1;
};
