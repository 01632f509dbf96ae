/*
 * Builds one album entry from a layout: a numbered panel with a photo, and marks for three
 * attribute values. init loads the layout under a fixed tag, reports the nodes it lacks, fills in
 * the number, puts a Girl in the photo if the entry was seen, and lets setProperty hide the marks
 * that do not apply. No node pointers are stored; the getters walk down from the tagged root on
 * each call and return null where a node is absent.
 */
#include "DataFileItem.h"

#include "ContentSchema.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "ContentHelpers.h"
#include "Girl.h"
#include "ct/base.h"
#include "ct/layout.h"
#include "ct/ui.h"

namespace {

// [value][icon 1 or 2], under "Panel_1".
constexpr const auto& kIconPaths = content::kAlbumMarks;

ct::Node* child(const ct::Node* parent, const char* name) {
    return parent != nullptr ? parent->getChildByName(name) : nullptr;
}

// A missing node is reported once per reading of the layout, not once for each of the album's
// 27 entries.
void reportMissing(const std::string& path) {
    // Held weakly, so this record does not keep a layout document alive. When load returns another
    // document than last time, the set is emptied and missing nodes are reported anew.
    static std::weak_ptr<const ct::LayoutDocument> reportedFor;
    static std::set<std::string, std::less<>> reported;
    const std::shared_ptr<const ct::LayoutDocument> document =
        ct::LayoutLoader::getInstance()->load(DataFileItem::kLayoutFile);
    if (reportedFor.lock() != document) {
        reportedFor = document;
        reported.clear();
    }
    // insert gives true only for a path not yet in the set, which limits the log to one line per
    // path.
    if (reported.insert(path).second) {
        ct::logContentError(DataFileItem::kLayoutFile, path,
                            "missing; the album entry goes without it");
    }
}

// The node at `first`/`second` under `parent` (whose path is `parentPath`); the first name that
// is not there is reported.
ct::Node* require(const ct::Node* parent, const std::string& parentPath, const char* first,
                  const char* second = nullptr) {
    // A chain of calls can pass on a null result without checks, and only the topmost missing node
    // is reported, not everything below it.
    if (parent == nullptr) {
        return nullptr;  // its parent was reported
    }
    const std::string firstPath = parentPath.empty() ? first : parentPath + "/" + first;
    ct::Node* node = child(parent, first);
    if (node == nullptr) {
        reportMissing(firstPath);
        return nullptr;
    }
    // Recurses at most once, because the inner call leaves second at null. The path grows along
    // the way, so a missing icon is named as panel/holder/icon.
    return second != nullptr ? require(node, firstPath, second) : node;
}

}  // namespace

DataFileItem* DataFileItem::createWithInfo(int faces, int body, int personality, bool seen,
                                           int number) {
    return ct::createAutoreleased<DataFileItem>(faces, body, personality, seen, number);
}

bool DataFileItem::init(int faces, int body, int personality, bool seen, int number) {
    if (!Widget::init()) {
        return false;
    }
    ct::Node* root = ct::LayoutLoader::createNode(kLayoutFile);
    // getRootNode finds the layout again by this tag, and the other getters depend on it.
    addChild(root, 0, kRootTag);
    // The entry takes the size of its layout, and the anchor then puts its position at the middle
    // of its left edge.
    setContentSize(root->getContentSize());
    setAnchorPoint(ct::Vec2(0, 0.5f));
    // Neither the entry nor its panel takes touches: they reach the album's page below.
    setEnabled(false);
    ct::Node* panel = require(root, "", kPanelName);
    if (auto* widget = dynamic_cast<ct::ui::Widget*>(panel)) {
        widget->setTouchEnabled(false);
    }

    // Every node the entry uses is reported here, even where this entry does not need it.
    ct::Node* photo = require(panel, kPanelName, kPhotoName);
    ct::Node* noData = require(photo, std::string(kPanelName) + "/" + kPhotoName, kNoDataName);
    ct::Node* numberNode = require(panel, kPanelName, kNumberName);
    for (const auto& icons : kIconPaths) {
        for (const content::AlbumMark& path : icons) {
            // Called only for its report; the returned node is dropped, and setProperty looks the
            // icons up again through getIcon.
            require(panel, kPanelName, path.holder, path.icon);
        }
    }

    if (auto* text = dynamic_cast<ct::ui::Text*>(numberNode)) {
        text->setString(toString(number));
    } else if (numberNode != nullptr) {
        // Reached only when the node exists but is of another kind; a missing one was already
        // reported by require.
        ct::logContentError(kLayoutFile, std::string(kPanelName) + "/" + kNumberName,
                            "is not a Text; the entry shows no number");
    }

    if (seen) {
        if (noData != nullptr) {
            noData->setVisible(false);
        }
        if (photo != nullptr) {
            // If no girl can be made, the photo stays without a figure and the entry is still
            // built.
            if (Girl* girl = Girl::createWithInfo(faces, body, personality, 0, false)) {
                girl->setScale(kGirlScale);
                const ct::Size& frame = photo->getContentSize();
                // Half the photo's width and height, so the girl's position is the centre of the
                // picture.
                girl->setPosition(frame.width / 2, frame.height / 2);
                photo->addChild(girl);
            }
        }
    } else if (noData != nullptr) {
        noData->setVisible(true);
    }
    setProperty(faces, body, personality);
    return true;
}

// Value 0 hides both marks, 1 hides the second, and 2 leaves both as they are; (0, 1, 2) hides
// three marks in all. Nothing is made visible here, so the result builds on the visibility the
// marks already have.
void DataFileItem::setProperty(int faces, int body, int personality) {
    const std::array<int, 3> values{faces, body, personality};
    for (std::size_t kind = 0; kind < values.size(); ++kind) {
        // The position in values doubles as the row of kAlbumMarks, so faces, body and personality
        // must stay in the order of its rows.
        ct::Node* first = getIcon(static_cast<Value>(kind), 1);
        ct::Node* second = getIcon(static_cast<Value>(kind), 2);
        if (values[kind] == 0) {
            if (first != nullptr) {
                first->setVisible(false);
            }
            if (second != nullptr) {
                second->setVisible(false);
            }
        } else if (values[kind] == 1) {
            if (second != nullptr) {
                second->setVisible(false);
            }
        }
    }
}

ct::Node* DataFileItem::getRootNode() const {
    return getChildByTag(kRootTag);
}

ct::ui::Panel* DataFileItem::getPanel() const {
    return dynamic_cast<ct::ui::Panel*>(child(getRootNode(), kPanelName));
}

ct::Node* DataFileItem::getPhoto() const {
    return child(child(getRootNode(), kPanelName), kPhotoName);
}

ct::Node* DataFileItem::getNoData() const {
    return child(getPhoto(), kNoDataName);
}

ct::ui::Text* DataFileItem::getNumberText() const {
    return dynamic_cast<ct::ui::Text*>(child(child(getRootNode(), kPanelName), kNumberName));
}

ct::Node* DataFileItem::getIcon(Value value, int icon) const {
    const auto kind = static_cast<std::size_t>(value);
    // The cast to an unsigned type turns a negative value into a huge one, so a single comparison
    // covers both ends. Icons count from 1, hence the minus one below.
    if (kind >= kIconPaths.size() || icon < 1 || icon > 2) {
        return nullptr;
    }
    const content::AlbumMark& path = kIconPaths[kind][static_cast<std::size_t>(icon - 1)];
    return child(child(child(getRootNode(), kPanelName), path.holder), path.icon);
}

// Searches the photo's direct children, where init puts the girl; an entry that was not seen has
// none and gives null.
Girl* DataFileItem::getGirl() const {
    const ct::Node* photo = getPhoto();
    if (photo == nullptr) {
        return nullptr;
    }
    for (ct::Node* node : photo->getChildren()) {
        if (auto* girl = dynamic_cast<Girl*>(node)) {
            return girl;
        }
    }
    return nullptr;
}
