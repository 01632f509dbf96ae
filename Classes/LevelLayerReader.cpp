/*
 * Creates the layer, then applies the node's options through the inherited setter; a failed
 * creation is passed on as null.
 */
#include "LevelLayerReader.h"

#include "LevelLayer.h"

LevelLayerReader* LevelLayerReader::getInstance() {
    static LevelLayerReader reader;
    return &reader;
}

ct::Node* LevelLayerReader::createNodeWithFlatBuffers(const ct::NodeOptions& options) {
    LevelLayer* layer = LevelLayer::create();
    if (layer != nullptr) {
        setPropsWithFlatBuffers(layer, options);
    }
    return layer;
}
