/*
 * Makes node trees and timelines from layout files. The static createNode() and createTimeline()
 * go through one shared loader, created on first use: it gets the parsed document from its cache,
 * then builds nodes with the registered readers or wraps the document's timeline data. NodeReader
 * creates a node of a named type and sets its properties.
 */
#include "ct/layout/layout_loader.h"

#include "ct/scene/node.h"
#include "engine/layout/detail/layout_builder.h"
#include "engine/layout/detail/layout_cache.h"
#include "engine/layout/detail/layout_parser.h"
#include "engine/layout/detail/layout_properties.h"

namespace ct {
namespace {

LayoutLoader* gLoader = nullptr;

}  // namespace

NodeReader* NodeReader::getInstance() {
    static NodeReader reader;
    return &reader;
}

Node* NodeReader::createNodeWithFlatBuffers(const NodeOptions& options) {
    Node* node = detail::createNodeOfType(options.type);
    setPropsWithFlatBuffers(node, options);
    return node;
}

// A null node, as createNodeWithFlatBuffers() may pass on, is skipped.
void NodeReader::setPropsWithFlatBuffers(Node* node, const NodeOptions& options) {
    if (node != nullptr) {
        detail::applyProperties(*node, options);
    }
}

LayoutLoader::LayoutLoader() : _cache(std::make_unique<detail::LayoutCache>()) {}
LayoutLoader::~LayoutLoader() = default;

LayoutLoader* LayoutLoader::getInstance() {
    if (gLoader == nullptr) {
        gLoader = new LayoutLoader();
    }
    return gLoader;
}

// Takes the cache and the registered readers with it. The pointer is reset so that the next
// getInstance() makes a new loader; pointers obtained earlier are dangling.
void LayoutLoader::destroyInstance() {
    delete gLoader;
    gLoader = nullptr;
}

void LayoutLoader::registerReader(const std::string& name, ReaderGetter getter) {
    // An empty getter removes the entry, and a second getter for a name replaces the first.
    if (getter) {
        _readers[name] = std::move(getter);
    } else {
        _readers.erase(name);
    }
}

bool LayoutLoader::isReaderRegistered(const std::string& name) const {
    return _readers.find(name) != _readers.end();
}

Node* LayoutLoader::createNode(const std::string& file) {
    LayoutLoader* loader = getInstance();
    // The temporary pointer from load() keeps the document alive until build() returns.
    return loader->build(*loader->load(file));
}

Timeline* LayoutLoader::createTimeline(const std::string& file) {
    LayoutLoader* loader = getInstance();
    std::shared_ptr<const TimelineData> data = loader->load(file)->timeline;
    // A document without a timeline still yields a Timeline, one that runs on the cache's empty
    // data.
    if (!data) {
        data = loader->_cache->emptyTimeline(file);
    }
    return Timeline::create(std::move(data));
}

std::shared_ptr<const LayoutDocument> LayoutLoader::load(const std::string& file) {
    return _cache->load(file);
}

std::shared_ptr<const LayoutDocument> LayoutLoader::parse(std::string_view text,
                                                          const std::string& file) {
    return detail::parseLayout(text, file);
}

Node* LayoutLoader::build(const LayoutDocument& document) {
    return detail::buildLayout(document, _readers);
}

void LayoutLoader::purgeCache() {
    _cache->purge();
}

std::size_t LayoutLoader::getCacheSize() const {
    return _cache->size();
}

}  // namespace ct
