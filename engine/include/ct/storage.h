#pragma once

#include "ct/storage/file_search.h"
#include "ct/storage/key_value_store.h"
#include "ct/storage/property_list.h"
