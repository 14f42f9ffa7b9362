/*
 * Turns the JSON object of sounds into SoundDefinition entries and gathers every fault with its
 * file and JSON path, without stopping at the first. ReadSounds tells music from effects and hands
 * each entry to ReadParams, which lets the params struct's own Fields call a ParamsReader once per
 * field. The reader notes each key asked for, so RejectUnknownKeys must run after Fields. Range
 * validation comes last, and only for an entry that read without a fault.
 */
#include "platform/content/SoundReader.h"

#include <cmath>
#include <limits>
#include <set>
#include <span>

#include "platform/audio/ParamChecks.h"
#include "platform/content/JsonPath.h"

namespace bf {
namespace {

using nlohmann::json;

// Fills the sound parameter structs from JSON through their own field lists: a key that is there must
// hold the right kind of value; a key that is not keeps the struct's default. Ranges are the
// validator's business, afterwards, so that each bad value is reported once.
class ParamsReader {
public:
    // The entry, file and error list are held by reference and must outlive the reader; the path
    // is its own copy.
    ParamsReader(const json& entry, std::string path, const std::string& file, Errors& errors)
        : entry(entry), path(std::move(path)), file(file), errors(errors)
    {
    }

    void Float(const char* name, float& value, float, float)
    {
        if (const json* j = Take(name)) {
            // A finite double can still be too large for a float: 1e39 is refused here, because
            // converting it would be undefined.
            const bool number = j->is_number() && std::isfinite(j->get<double>()) &&
                                std::abs(j->get<double>()) <= double(std::numeric_limits<float>::max());
            if (!number) {
                Fail(name, "expected a number");
                return;
            }
            value = float(j->get<double>());
        }
    }
    void Int(const char* name, int32_t& value, int32_t, int32_t)
    {
        if (const json* j = Take(name)) {
            if (!ReadInt(*j, value)) {
                Fail(name, "expected an integer");
            }
        }
    }
    void Enum(const char* name, int32_t& value, std::span<const ParamEnumName> names)
    {
        const json* j = Take(name);
        if (!j) {
            return;
        }
        // Collects the names passed over, for the message: names A and B give "A", "B" in quotes.
        // A match returns early, so the list is complete whenever it is used. A value that is not
        // a string matches nothing and gets the same error.
        std::string known;
        for (const ParamEnumName& n : names) {
            if (j->is_string() && j->get<std::string>() == n.name) {
                value = n.value;
                return;
            }
            known += (known.empty() ? "\"" : ", \"") + std::string(n.name) + "\"";
        }
        Fail(name, "expected one of " + known);
    }
    template <class T>
    void Struct(const char* name, T& nested)
    {
        if (const json* j = Take(name)) {
            // The nested object gets a reader of its own, so its keys are checked apart from this
            // entry's, while its faults land in the same error list.
            ReadObject(*j, JoinPath(path, name), nested, file, errors);
        }
    }
    template <class T>
    void List(const char* name, std::vector<T>& items, size_t, size_t)
    {
        const json* j = Take(name);
        if (!j) {
            return;
        }
        if (!j->is_array()) {
            Fail(name, "expected an array");
            return;
        }
        // Replaces any default items, and an empty array leaves none. Each element starts from T's
        // defaults, which a faulty one keeps for the fields that could not be read.
        items.assign(j->size(), T{});
        for (size_t i = 0; i < j->size(); ++i) {
            ReadObject((*j)[i], JoinPath(JoinPath(path, name), i), items[i], file, errors);
        }
    }
    void IntList(const char* name, std::vector<int32_t>& values, int32_t, int32_t, size_t, size_t)
    {
        const json* j = Take(name);
        if (!j) {
            return;
        }
        if (!j->is_array()) {
            Fail(name, "expected an array of integers");
            return;
        }
        values.assign(j->size(), 0);
        for (size_t i = 0; i < j->size(); ++i) {
            // A bad element stays 0 and the loop goes on, so [1, "x", 2.5] gives two errors, at
            // indices 1 and 2.
            if (!ReadInt((*j)[i], values[i])) {
                errors.push_back({file, JoinPath(JoinPath(path, name), i), "expected an integer"});
            }
        }
    }

    // Every key of the entry that no field asked for, and that `extra` does not allow.
    void RejectUnknownKeys(const std::set<std::string>& extra = {})
    {
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (!consumed.count(it.key()) && !extra.count(it.key())) {
                errors.push_back({file, JoinPath(path, it.key()), "unknown field"});
            }
        }
    }

    template <class T>
    static void ReadObject(const json& j, const std::string& path, T& item, const std::string& file, Errors& errors)
    {
        // Checked before a reader is made, since the reader looks up keys and iterates over them
        // as an object's.
        if (!j.is_object()) {
            errors.push_back({file, path, "expected an object"});
            return;
        }
        ParamsReader reader(j, path, file, errors);
        item.Fields(reader);
        reader.RejectUnknownKeys();
    }

private:
    static bool ReadInt(const json& j, int32_t& out)
    {
        // Goes by how the number is stored: 3 passes, 3.0 is a floating-point value and does not.
        if (!j.is_number_integer()) {
            return false;
        }
        // Read wide first, so that 2147483648 is refused instead of wrapping to a negative number.
        // On failure out keeps its value.
        const auto wide = j.get<int64_t>();
        if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
            return false;
        }
        out = int32_t(wide);
        return true;
    }
    const json* Take(const char* name)
    {
        // Noted before the value is looked at, so a key with a value of the wrong kind is not
        // reported again as unknown.
        consumed.insert(name);
        auto it = entry.find(name);
        return it == entry.end() ? nullptr : &*it;
    }
    void Fail(const char* name, std::string message) { errors.push_back({file, JoinPath(path, name), std::move(message)}); }

    const json& entry;
    std::string path;
    const std::string& file;
    Errors& errors;
    std::set<std::string> consumed;
};

template <class Params>
void ReadParams(const json& entry, const std::string& path, const std::string& file, Params& params, Errors& errors,
                const std::set<std::string>& extraKeys)
{
    // The list also holds the faults of earlier sounds, so only growth counts: with 2 on entry, a
    // third means that this entry failed.
    const size_t before = errors.size();
    ParamsReader reader(entry, path, file, errors);
    params.Fields(reader);
    reader.RejectUnknownKeys(extraKeys);
    if (errors.size() != before) {
        return;  // a value of the wrong kind is not also out of its range
    }
    for (const ParamError& e : ValidateParams(params)) {
        // The validator's paths start at the params struct. A bare "/" means the whole struct and
        // becomes the entry's path alone; "/layers/0" is appended to it.
        errors.push_back({file, e.path == "/" ? path : path + e.path, e.message});
    }
}

}  // namespace

Errors ReadSounds(const json& sounds, const std::string& file, std::vector<SoundDefinition>& out)
{
    Errors errors;
    if (!sounds.is_object()) {
        errors.push_back({file, "/sounds", "expected an object of sound names"});
        return errors;
    }
    for (auto it = sounds.begin(); it != sounds.end(); ++it) {
        const std::string path = JoinPath("/sounds", it.key());
        const json& entry = *it;
        // Equal answers mean that the entry has both keys or neither, and either way its kind
        // cannot be told.
        if (!entry.is_object() || entry.contains("layers") == entry.contains("tracks")) {
            errors.push_back({file, path, "expected an effect (an object with \"layers\") or a music loop (with \"tracks\")"});
            continue;
        }
        SoundDefinition sound;
        sound.name = it.key();
        sound.isMusic = entry.contains("tracks");
        if (sound.isMusic) {
            ReadParams(entry, path, file, sound.music, errors, {});
        } else {
            // The flag belongs to the definition and is read just below, so its key has to be let
            // through here.
            ReadParams(entry, path, file, sound.effect, errors, {"sting"});
            if (auto sting = entry.find("sting"); sting != entry.end()) {
                if (sting->is_boolean()) {
                    sound.sting = sting->get<bool>();
                } else {
                    errors.push_back({file, path + "/sting", "expected true or false"});
                }
            }
        }
        // Added even when its fields had faults, so the caller must look at the returned errors
        // before using out. Entries of no clear kind were skipped above.
        out.push_back(std::move(sound));
    }
    return errors;
}

}  // namespace bf
