#pragma once

#include "engine/storage/file_search.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/property_list.h"
