#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ct/base/geometry.h"
#include "ct/layout/timeline.h"

namespace ct {

class Node;
namespace detail {
class LayoutCache;
}

// One node of a layout file as read and checked: every property that is set is of the right
// kind for the node's type. docs/layout-format.md is the reference of the format.
struct NodeOptions {
    std::string file;    // the layout file, for messages
    std::string path;    // node path in the file, for messages ("Root/Background/Button_Red")
    std::string type;    // "Node", "Sprite", "Button", ...
    std::string reader;  // name of a registered reader that builds this node, or ""

    // Every node.
    std::string name;
    std::optional<int> tag;
    std::optional<Vec2> position;
    std::optional<Vec2> anchor;
    std::optional<Size> size;
    std::optional<Vec2> scale;
    std::optional<float> rotation;
    std::optional<bool> visible;
    std::optional<uint8_t> opacity;
    std::optional<Color3B> color;
    std::optional<int> zOrder;
    std::optional<bool> cascadeColor;
    std::optional<bool> cascadeOpacity;

    // Widgets.
    std::optional<bool> touchEnabled;
    std::optional<bool> enabled;
    std::optional<bool> swallowTouches;

    // Pictures: Sprite, ImageView, LoadingBar, Button (normal), Panel (background).
    std::optional<std::string> picture;
    std::optional<std::string> pressed;
    std::optional<std::string> disabled;
    std::optional<bool> flipX;
    std::optional<bool> flipY;

    // Text: Label, Text, CharMapLabel, Button (title).
    std::optional<std::string> text;
    std::optional<std::string> fontName;
    std::optional<float> fontSize;
    std::optional<Size> dimensions;
    std::optional<int> hAlign;  // TextAlignment
    std::optional<int> vAlign;  // VerticalAlignment
    std::optional<Color4B> textColor;

    // CharMapLabel.
    std::optional<std::string> charMap;
    std::optional<int> itemWidth;
    std::optional<int> itemHeight;
    std::optional<std::string> startChar;

    // LoadingBar.
    std::optional<float> percent;
    std::optional<bool> fromRight;

    // Panel, PageView, ColorLayer.
    std::optional<Color3B> backgroundColor;
    std::optional<uint8_t> backgroundOpacity;
    std::optional<bool> clipping;

    // PageView.
    std::optional<float> scrollThreshold;

    std::vector<NodeOptions> children;
};

// A parsed layout file: the node tree (absent when the file had none that could be read) and
// the timeline (absent when the file has none).
struct LayoutDocument {
    std::string file;
    std::optional<NodeOptions> root;
    std::shared_ptr<const TimelineData> timeline;
};

// Builds the node for one entry of a layout file. The base reader builds the node of the entry's
// type; custom readers (registered with the loader by name) build their own class for an entry
// that names them and use the base property step for its properties. The loader adds children.
class NodeReader {
  public:
    virtual ~NodeReader() = default;
    static NodeReader* getInstance();

    // The name is the hook game readers override; our layout files are JSON, not flat buffers
    // (docs/layout-format.md).
    virtual Node* createNodeWithFlatBuffers(const NodeOptions& options);
    // The property step: sets every property the options carry that the node's class has.
    virtual void setPropsWithFlatBuffers(Node* node, const NodeOptions& options);
};

// Builds node trees and timelines from layout files (*.csb: one JSON document each), found
// through the search paths. Parsed files are cached, so building one many times costs only the
// node creation. Content errors are logged once per file, one line each naming the file, the
// node path and the key; the faulty node or property is left out, and a file that cannot be
// read or parsed builds an empty node and an empty timeline.
class LayoutLoader {
  public:
    using ReaderGetter = std::function<NodeReader*()>;

    static LayoutLoader* getInstance();
    static void destroyInstance();

    // Readers are not owned; the getter is asked each time an entry names the reader.
    void registerReader(const std::string& name, ReaderGetter getter);
    [[nodiscard]] bool isReaderRegistered(const std::string& name) const;

    // A new tree (autoreleased); never null.
    static Node* createNode(const std::string& file);
    // A new timeline for the file (autoreleased); never null.
    static Timeline* createTimeline(const std::string& file);

    // The parsed file, from the cache when it was read before.
    std::shared_ptr<const LayoutDocument> load(const std::string& file);
    // Parses a document without the cache or any file access (tools).
    [[nodiscard]] static std::shared_ptr<const LayoutDocument> parse(std::string_view text,
                                                                     const std::string& file);
    // Builds the tree of a parsed document.
    Node* build(const LayoutDocument& document);

    void purgeCache();
    [[nodiscard]] std::size_t getCacheSize() const;

    LayoutLoader();
    ~LayoutLoader();
    LayoutLoader(const LayoutLoader&) = delete;
    LayoutLoader& operator=(const LayoutLoader&) = delete;

  private:
    std::map<std::string, ReaderGetter, std::less<>> _readers;
    std::unique_ptr<detail::LayoutCache> _cache;
};

}  // namespace ct
