/*
 * Implements a value that holds nothing, a boolean, an integer, a real, a string, a map or a list,
 * with a type tag saying which member counts. The readers convert between the simple types and
 * fall back to zero, false or empty instead of failing. Maps and lists sit behind owning pointers,
 * so copies are deep and moves hand the pointer over. The free functions at the end read map
 * entries, one tolerating absence and the other logging it.
 */
#include "ct/base/value.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "ct/base/log.h"
#include "ct/base/text.h"

namespace ct {
namespace {

// Returned by reference from the const accessors when there is no container, so they have to
// outlive the call.
const ValueMap kEmptyMap;
const ValueList kEmptyList;

// Text without leading digits gives 0, and a number beyond 64 bits stops at the nearest limit, as
// strtoll does.
int64_t parseInteger(const std::string& text) {
    // Leading whitespace and a trailing remainder are tolerated, as "12 px" reads as 12.
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

const Value Value::Null;

Value::Value(ValueMap v) : _type(Type::Map), _map(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(ValueList v) : _type(Type::List), _list(std::make_unique<ValueList>(std::move(v))) {}

// The pointers cannot be shared, so each container is cloned, and its elements in turn through
// this same constructor.
Value::Value(const Value& other)
    : _type(other._type), _int(other._int), _real(other._real), _string(other._string) {
    if (other._map) {
        _map = std::make_unique<ValueMap>(*other._map);
    }
    if (other._list) {
        _list = std::make_unique<ValueList>(*other._list);
    }
}

Value::Value(Value&& other) noexcept
    : _type(other._type),
      _int(other._int),
      _real(other._real),
      _string(std::move(other._string)),
      _map(std::move(other._map)),
      _list(std::move(other._list)) {
    // The source's container pointers are now null, so its tag must not go on saying Map or List:
    // comparison and the mutable accessors dereference on the tag alone. Its leftover numbers are
    // ignored under Null.
    other._type = Type::Null;
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The copy is complete before anything here is released, so assigning a value from inside
        // this one's own map or list works: the old container, and the source with it, goes only
        // during the move.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        _type = other._type;
        _int = other._int;
        _real = other._real;
        _string = std::move(other._string);
        _map = std::move(other._map);
        _list = std::move(other._list);
        other._type = Type::Null;
    }
    return *this;
}

Value::~Value() = default;

void Value::clear() {
    _type = Type::Null;
    _int = 0;
    _real = 0;
    _string.clear();
    _map.reset();
    _list.reset();
}

bool Value::asBool() const {
    switch (_type) {
        case Type::Bool:
        case Type::Integer:
            return _int != 0;
        case Type::Real:
            return _real != 0;
        // The words match in lower case only; other text counts by its leading integer. So "12 px"
        // is true, while "0", "TRUE" and "0.5" are false.
        case Type::String:
            return _string == "true" || _string == "yes" || (parseInteger(_string) != 0);
        default:
            return false;
    }
}

int64_t Value::asInt64() const {
    switch (_type) {
        case Type::Bool:
        case Type::Integer:
            return _int;
        case Type::Real:
            if (!std::isfinite(_real)) {
                return 0;
            }
            // Casting a double outside the int64_t range is undefined, so the cut comes slightly
            // inside the limits, near 9.223e18. A real of 9.21e18 therefore already gives the
            // maximum. Smaller ones lose their fraction towards zero: -2.7 gives -2.
            if (_real >= 9.2e18 || _real <= -9.2e18) {
                return _real > 0 ? std::numeric_limits<int64_t>::max()
                                 : std::numeric_limits<int64_t>::min();
            }
            return static_cast<int64_t>(_real);
        case Type::String:
            return parseInteger(_string);
        default:
            return 0;
    }
}

// Clamps rather than wraps: 3000000000 gives 2147483647 where int has 32 bits.
int Value::asInt() const {
    const int64_t wide = asInt64();
    if (wide > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (wide < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(wide);
}

double Value::asDouble() const {
    switch (_type) {
        case Type::Bool:
        case Type::Integer:
            return static_cast<double>(_int);
        case Type::Real:
            return _real;
        case Type::String:
            return std::strtod(_string.c_str(), nullptr);
        default:
            return 0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

std::string Value::asString() const {
    switch (_type) {
        case Type::String:
            return _string;
        case Type::Bool:
            return _int ? "true" : "false";
        case Type::Integer:
            return std::to_string(_int);
        case Type::Real: {
            char buffer[32];
            const auto result = floatToChars(buffer, buffer + sizeof buffer, _real);
            // The text ends at result.ptr; the string is built from that range and needs no
            // terminator.
            return std::string(buffer, result.ptr);
        }
        default:
            return {};
    }
}

// Reading never changes the value: one that is not a map yields the shared empty map.
const ValueMap& Value::asValueMap() const {
    return _map ? *_map : kEmptyMap;
}
const ValueList& Value::asValueList() const {
    return _list ? *_list : kEmptyList;
}

// Unlike the const overload, this turns a value of another type into an empty map and drops what
// it held, so that entries can be written straight into it. A map is returned as it stands.
ValueMap& Value::asValueMap() {
    if (_type != Type::Map) {
        clear();
        _type = Type::Map;
        _map = std::make_unique<ValueMap>();
    }
    return *_map;
}

ValueList& Value::asValueList() {
    if (_type != Type::List) {
        clear();
        _type = Type::List;
        _list = std::make_unique<ValueList>();
    }
    return *_list;
}

// Types are compared first and nothing is converted: integer 1 differs from real 1.0 and from
// true. Containers compare by content, element by element through this operator, and a real NaN is
// unequal even to itself.
bool Value::operator==(const Value& other) const {
    if (_type != other._type) {
        return false;
    }
    switch (_type) {
        case Type::Null:
            return true;
        case Type::Bool:
        case Type::Integer:
            return _int == other._int;
        case Type::Real:
            return _real == other._real;
        case Type::String:
            return _string == other._string;
        case Type::Map:
            return *_map == *other._map;
        case Type::List:
            return *_list == *other._list;
    }
    return false;
}

// The words carry their article because require() puts them into its messages, as in "expected an
// integer, found a string".
const char* toString(Value::Type type) {
    switch (type) {
        case Value::Type::Null:
            return "nothing";
        case Value::Type::Bool:
            return "a boolean";
        case Value::Type::Integer:
            return "an integer";
        case Value::Type::Real:
            return "a real";
        case Value::Type::String:
            return "a string";
        case Value::Type::Map:
            return "a dictionary";
        case Value::Type::List:
            return "an array";
    }
    return "?";
}

// A missing key and a stored null look the same to the caller. The reference points into the map,
// or at the shared Null, so it must not outlive the entry.
const Value& lookup(const ValueMap& map, std::string_view key) {
    const auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

// Returns null after logging when the key is missing or has the wrong type; otherwise the pointer
// is into the map and lasts as long as the entry.
const Value* require(const ValueMap& map, std::string_view key, std::string_view file,
                     Value::Type expected) {
    const auto it = map.find(key);
    if (it == map.end()) {
        logContentError(file, key, std::string("missing, expected ") + toString(expected));
        return nullptr;
    }
    const Value::Type actual = it->second.getType();
    // A whole number such as 3 is accepted where a real is expected, but not the reverse. The
    // value returned is still an Integer, so read it with asDouble() or asFloat(), which convert.
    const bool numberForReal = expected == Value::Type::Real && actual == Value::Type::Integer;
    if (actual != expected && !numberForReal) {
        logContentError(
            file, key,
            std::string("expected ") + toString(expected) + ", found " + toString(actual));
        return nullptr;
    }
    return &it->second;
}

}  // namespace ct
