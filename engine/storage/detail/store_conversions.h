#pragma once

#include <optional>
#include <string>

#include "ct/base/value.h"
#include "ct/storage/key_value_store.h"

// How the store reads a value stored with one type as another (the rules key_value_store.h
// lists). `stored` holds a bool, an integer, a real or a string; an answer is empty when the
// stored value has no meaning as the type asked for.
namespace ct::detail {

[[nodiscard]] std::optional<bool> asBool(const Value& stored);
[[nodiscard]] std::optional<int> asInt(const Value& stored);
[[nodiscard]] std::optional<float> asFloat(const Value& stored);
[[nodiscard]] std::optional<std::string> asText(const Value& stored);
// A value converted to the form it is stored in for `type`.
[[nodiscard]] std::optional<Value> convertForType(KeyValueStore::Type type, const Value& value);

}  // namespace ct::detail
