#pragma once

#include "ct/layout.h"

// Builds the root of "LevelLayer.csb" as a LevelLayer. Screens register it with the layout loader
// under "LevelLayerReader" before they load that file.
class LevelLayerReader : public ct::NodeReader {
  public:
    static constexpr const char* kName = "LevelLayerReader";

    // The one reader, made on first use and kept for the life of the process.
    static LevelLayerReader* getInstance();

    // A new LevelLayer with the file's properties of the node.
    ct::Node* createNodeWithFlatBuffers(const ct::NodeOptions& options) override;
};
