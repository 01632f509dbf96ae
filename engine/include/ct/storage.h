#pragma once

// The key-value store, file search paths and property lists.
//
//     ct::FileSearch::getInstance()->addSearchPath("res");
//     const std::string path = ct::FileSearch::getInstance()->fullPathForFilename("Levels.plist");
//     const ct::ValueMap levels = ct::PropertyList::readFile(path);
//     ct::KeyValueStore* store = ct::KeyValueStore::getInstance();
//     store->setIntegerForKey("played", store->getIntegerForKey("played", 0) + 1);

#include "ct/storage/file_search.h"
#include "ct/storage/key_value_store.h"
#include "ct/storage/property_list.h"
