#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ct {

class Value;
// Sorted, so that dumps and iteration are deterministic; lookups take string_view.
using ValueMap = std::map<std::string, Value, std::less<>>;
using ValueList = std::vector<Value>;

// A dynamic value as read from a property list: null, boolean, integer, real, text, dictionary
// or list. The as...() conversions are lenient: a value of another kind converts where that is
// meaningful (integer 3 as text "3", text "12" as integer 12) and yields 0, false, "" or an
// empty container otherwise.
class Value {
  public:
    enum class Type { Null, Bool, Integer, Real, String, Map, List };

    Value() = default;
    Value(bool v) : _type(Type::Bool), _int(v) {}
    Value(int v) : _type(Type::Integer), _int(v) {}
    Value(int64_t v) : _type(Type::Integer), _int(v) {}
    Value(float v) : _type(Type::Real), _real(v) {}
    Value(double v) : _type(Type::Real), _real(v) {}
    Value(const char* v) : _type(Type::String), _string(v) {}
    Value(std::string v) : _type(Type::String), _string(std::move(v)) {}
    Value(std::string_view v) : _type(Type::String), _string(v) {}
    Value(ValueMap v);
    Value(ValueList v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    [[nodiscard]] Type getType() const { return _type; }
    [[nodiscard]] bool isNull() const { return _type == Type::Null; }
    [[nodiscard]] bool isNumber() const { return _type == Type::Integer || _type == Type::Real; }

    [[nodiscard]] bool asBool() const;
    [[nodiscard]] int asInt() const;
    [[nodiscard]] int64_t asInt64() const;
    [[nodiscard]] float asFloat() const;
    [[nodiscard]] double asDouble() const;
    [[nodiscard]] std::string asString() const;
    // Empty containers for values of another kind.
    [[nodiscard]] const ValueMap& asValueMap() const;
    [[nodiscard]] const ValueList& asValueList() const;
    // Mutable access; turns a value of another kind into an empty container first.
    ValueMap& asValueMap();
    ValueList& asValueList();

    bool operator==(const Value& other) const;

    static const Value Null;

  private:
    void clear();

    Type _type = Type::Null;
    int64_t _int = 0;
    double _real = 0;
    std::string _string;
    std::unique_ptr<ValueMap> _map;
    std::unique_ptr<ValueList> _list;
};

[[nodiscard]] const char* toString(Value::Type type);

// Lenient lookup: an absent key reads as the null value (0, false, "").
[[nodiscard]] const Value& lookup(const ValueMap& map, std::string_view key);

// Strict lookup: an absent key, or a value not of `expected` kind (integers are accepted where
// reals are expected), is a content error logged with `file` and the key; answers null then.
[[nodiscard]] const Value* require(const ValueMap& map, std::string_view key, std::string_view file,
                                   Value::Type expected);

}  // namespace ct
