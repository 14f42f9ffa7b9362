/*
 * Keeps one program-wide table from type name to entry, sorted by name, so Names() lists in that
 * order. Registering a name again replaces its entry.
 */
#include "platform/content/ComponentRegistry.h"

namespace bf {
namespace {

std::map<std::string, ComponentRegistry::Entry>& Entries()
{
    // Built on first use, so a Register call during another file's static initialisation finds it
    // ready.
    static std::map<std::string, ComponentRegistry::Entry> entries;
    return entries;
}

}  // namespace

void ComponentRegistry::Register(const std::string& name, Entry entry) { Entries()[name] = std::move(entry); }

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name)
{
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names()
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : Entries()) {
        names.push_back(name);
    }
    return names;
}

}  // namespace bf
