#pragma once
// Reads designer-set field values from JSON into objects, through the descriptors of content/field_info.h.
#include "content/content_error.h"
#include "content/field_info.h"
#include "content/json_file.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace sf {

/// What names inside a value lead to: objects of the file being read (or templates) and shared assets.
class ReferenceResolver {
public:
    /// The object a reference value names; null with `why` set when it names nothing usable. The value is
    /// not null (null means none and never reaches here).
    virtual GameObject* ResolveObject(const Json& value, std::string& why) const = 0;
    /// The asset of that name, or null.
    virtual Asset* FindAsset(std::string_view name) const = 0;

protected:
    ~ReferenceResolver() = default;
};

/// Where values are being read, for messages and references.
struct ReadContext {
    ContentErrors& errors;
    const ReferenceResolver& resolver;
    std::string file;
    std::string path;  // the object or asset whose fields are read
};

class ValueReader {
public:
    explicit ValueReader(ReadContext& context) : context_(context) {}

    /// Sets the fields of `object` (of the record's own type) named in `members`, skipping `reserved` keys.
    /// Fields left out keep their values. Every unknown key and bad value is reported; the rest is read.
    /// `fieldPrefix` starts the field names in messages ("Drop" gives "Drop.moveSpeed").
    void ReadFields(const RecordInfo& record, void* object, const Json& members,
                    const std::string& fieldPrefix, std::initializer_list<std::string_view> reserved = {});

    /// Reads one value into `slot`, a member of the descriptor's type; `field` names it in messages. Its
    /// numbers (a vector's, an array's elements') must lie in `range`.
    /// Returns false, with the fault reported, when the value does not fit; a scalar slot is then left as
    /// it was, an array or record keeps the elements and fields that did fit.
    bool ReadValue(const ValueInfo& info, void* slot, const Json& value, const std::string& field,
                   Range range = {});

private:
    bool Fail(const std::string& field, std::string message);
    bool Expect(const ValueInfo& info, const Json& value, const std::string& field);
    bool CheckRange(const ValueInfo& info, const Json& value, const std::string& field, Range range);
    bool CheckLength(const Json& list, const std::string& field);
    bool ReadNumbers(const Json& value, float* out, std::size_t count, const ValueInfo& info,
                     const std::string& field);
    bool ReadColor(const Json& value, Vec4& out, const ValueInfo& info, const std::string& field);
    bool ReadCurve(const Json& value, AnimationCurve& out, const std::string& field);
    bool ReadReference(const ValueInfo& info, void* slot, const Json& value, const std::string& field);

    ReadContext& context_;
};

/// What a value of this descriptor must look like, for messages ("a number", "one of Sword, Axe").
std::string ExpectedText(const ValueInfo& info);

/// The known name closest to `name` when it is a likely slip (at most two edits), or "".
std::string_view ClosestName(std::string_view name, std::span<const std::string_view> known);

}  // namespace sf
