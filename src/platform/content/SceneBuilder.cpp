/*
 * Builds the objects of a scene file's JSON in a Scene, in the fixed order that Run keeps: layers,
 * templates with their references, then objects and levels with theirs. BuildObject makes one
 * entry and calls itself for its children, while ReadComponent fills a component through a
 * FieldReader. References wait in pending, since a target may stand later in the file, and
 * ResolvePending fills their slots once the targets exist. Faults are added to errors and the work
 * goes on, so one load can report many. OnLoaded calls and content checks come after the
 * references.
 */
#include "platform/content/SceneBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ContentCheck.h"
#include "platform/content/ContentLimits.h"
#include "platform/content/FieldReader.h"
#include "platform/content/JsonPath.h"
#include "platform/content/SceneContent.h"
#include "platform/core/Scene.h"

namespace bf {
namespace {

// A bound as the messages show it: 10000, 0.001.
std::string Bound(float value)
{
    // std::to_string writes six decimals, so 10000 starts as "10000.000000". Stripping zeros stops
    // at the point, which protects the zeros of the whole part, and the point is dropped
    // afterwards. 0.001 goes from "0.001000" to "0.001".
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

}  // namespace

void SceneBuilder::ReadComponent(Component& component, const nlohmann::json& entry, const std::string& path,
                                 Object* root, bool inTemplate, const ComponentRegistry::Entry& type)
{
    FieldReader reader(*this, entry, path, root, inTemplate);
    // Only the key that named the class is exempt from the unknown-field test below. When
    // "component" named it, "type" is an ordinary field and has to be one that Fields asked for.
    const bool classByComponentKey = entry.contains("component");
    component.Fields(reader);
    if (type.extra) {
        // The extra loader's faults lie inside this entry; their paths, if any, are relative to it.
        const Result<void> extra = type.extra(component, entry);
        // Paths are joined as plain text, so a path from the loader has to be empty or begin with
        // '/': "/objects/2/components/0" and "/speed" give "/objects/2/components/0/speed".
        for (const bf::Error& e : extra.GetErrors()) {
            Error(path + e.path, e.message);
        }
        return;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() == (classByComponentKey ? "component" : "type")) {
            continue;
        }
        // A key that Fields never asked for is an error, so a misspelt field is reported instead
        // of silently leaving the default in place.
        if (std::find(reader.consumed.begin(), reader.consumed.end(), it.key()) == reader.consumed.end()) {
            Error(JoinPath(path, it.key()), std::string("unknown field of ") + component.TypeName());
        }
    }
    if (type.validate) {
        const Result<void> valid = type.validate(component);
        for (const bf::Error& e : valid.GetErrors()) {
            Error(path + e.path, e.message);
        }
    }
    // OnLoaded waits until Run has resolved the references, so the component is only noted here.
    loaded.push_back(&component);
}

// Gives null when the entry is refused before an object exists. Faults found after that are
// recorded, but the object is kept and returned, so its children are still read and their faults
// reported too. A null `root` marks a top entry, which then becomes the root for everything below
// it.
Object* SceneBuilder::BuildObject(const nlohmann::json& entry, const std::string& path, Object* parent, Object* root,
                                  bool inTemplate)
{
    static const char* kKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "prefab",
                                  "components", "objects"};
    if (!entry.is_object()) {
        Error(path, std::string("expected an object, found ") + KindOf(entry));
        return nullptr;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys)) {
            Error(JoinPath(path, it.key()), "unknown key of a scene object");
        }
    }
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
        Error(JoinPath(path, "name"), "expected a non-empty name");
        return nullptr;
    }
    // Reference paths use '/' between names, so an object called "a/b" would be looked up as b
    // below a and never found.
    if (name->get<std::string>().find('/') != std::string::npos) {
        Error(JoinPath(path, "name"), "a name cannot contain '/'");
        return nullptr;
    }

    // Run sets objectLimit before anything is built. Once it is reached, each further entry is
    // refused, but the flag keeps this to one error instead of one for each remaining object.
    if (scene.Objects().size() >= objectLimit) {
        if (!objectLimitReported) {
            objectLimitReported = true;
            Error(path, "more than " + std::to_string(ContentLimits::kMaxObjects) +
                            " objects (template instances count with all their parts)");
        }
        return nullptr;
    }
    Object* object = nullptr;
    if (auto prefab = entry.find("prefab"); prefab != entry.end()) {
        // Templates are refused as instances inside templates, at any depth, because inTemplate is
        // handed down to the children.
        if (inTemplate) {
            Error(JoinPath(path, "prefab"), "a template cannot be an instance of another template");
            return nullptr;
        }
        if (!prefab->is_string() || !templates.count(prefab->get<std::string>())) {
            std::string named = "(not a string)";
            if (prefab->is_string()) {
                const std::string name = prefab->get<std::string>();
                named = "\"" + name + "\"";
            }
            Error(JoinPath(path, "prefab"), "no template named " + named);
            return nullptr;
        }
        // The test above has shown that the name is in `templates`, so at() cannot throw here.
        object = scene.Instantiate(*templates.at(prefab->get<std::string>()), parent);
    } else {
        object = scene.CreateObject(name->get<std::string>(), parent);
    }
    // Instantiate is given no name, so an instance gets the entry's own name here.
    object->name = name->get<std::string>();
    // Children and components below get this same root, and relative reference paths start from
    // it.
    if (!root) {
        root = object;
    }
    paths[object] = path;

    // The keys from here on are optional. A missing one leaves what CreateObject or the template
    // gave, so an instance changes only what its entry names.
    if (auto tag = entry.find("tag"); tag != entry.end()) {
        if (tag->is_string()) {
            object->tag = tag->get<std::string>();
        } else {
            Error(JoinPath(path, "tag"), std::string("expected a string, found ") + KindOf(*tag));
        }
    }
    // A name works because Run reads the layers before any object. A number is compared as 64 bits
    // before it is narrowed: 4294967296 cut to int first would usually become 0 and pass as a
    // valid layer.
    if (auto layer = entry.find("layer"); layer != entry.end()) {
        if (layer->is_string() && layers.count(layer->get<std::string>())) {
            object->layer = layers.at(layer->get<std::string>());
        } else if (layer->is_number_integer() && layer->get<int64_t>() >= 0 && layer->get<int64_t>() < 32) {
            object->layer = int(layer->get<int64_t>());
        } else {
            Error(JoinPath(path, "layer"), "expected a layer name from /layers or a number from 0 to 31");
        }
    }
    if (auto active = entry.find("active"); active != entry.end()) {
        if (active->is_boolean()) {
            object->SetActive(active->get<bool>());
        } else {
            Error(JoinPath(path, "active"), std::string("expected a boolean, found ") + KindOf(*active));
        }
    }
    if (auto position = entry.find("position"); position != entry.end()) {
        if (!FieldReader::ReadVector(*position, object->transform.localPosition, ContentLimits::kMaxCoordinate)) {
            Error(JoinPath(path, "position"), "expected an array of 2 or 3 numbers from -" + Bound(ContentLimits::kMaxCoordinate) +
                                                  " to " + Bound(ContentLimits::kMaxCoordinate));
        }
    }
    if (auto rotation = entry.find("rotation"); rotation != entry.end()) {
        // Read into a local, so a refused value leaves the object's rotation as it was.
        glm::vec3 euler(0.0f);
        if (FieldReader::ReadVector(*rotation, euler, ContentLimits::kMaxRotationDegrees)) {
            object->transform.localRotation = EulerDegrees(euler);
        } else {
            Error(JoinPath(path, "rotation"), "expected Euler angles in degrees: an array of 3 numbers from -" +
                                                  Bound(ContentLimits::kMaxRotationDegrees) + " to " +
                                                  Bound(ContentLimits::kMaxRotationDegrees));
        }
    }
    if (auto scale = entry.find("scale"); scale != entry.end()) {
        glm::vec3 value(1.0f);
        // A single number is spread over the three axes: 2 is read as [2, 2, 2].
        const bool read = scale->is_number() ? FieldReader::ReadVector(nlohmann::json::array({*scale, *scale, *scale}),
                                                                        value, ContentLimits::kMaxScale)
                                             : FieldReader::ReadVector(*scale, value, ContentLimits::kMaxScale);
        // The lower bound applies to the size without its sign, so -1 passes and mirrors the
        // object. The smallest axis decides: [1, 0, 1] is refused, as a zero axis would flatten
        // the object and leave its transform without an inverse.
        const glm::vec3 size = glm::abs(value);
        if (read && std::min({size.x, size.y, size.z}) >= ContentLimits::kMinScale) {
            object->transform.localScale = value;
        } else {
            Error(JoinPath(path, "scale"), "expected a number or an array of 3 numbers, each from " +
                                               Bound(ContentLimits::kMinScale) + " to " + Bound(ContentLimits::kMaxScale) +
                                               " in size");
        }
    }

    if (auto components = entry.find("components"); components != entry.end()) {
        if (!components->is_array()) {
            Error(JoinPath(path, "components"), std::string("expected an array, found ") + KindOf(*components));
        } else {
            for (size_t i = 0; i < components->size(); ++i) {
                const nlohmann::json& c = (*components)[i];
                const std::string cpath = JoinPath(JoinPath(path, "components"), i);
                // The class is named by "type", or by "component" for a class that has a field of its
                // own called "type" (a kind of its own).
                const char* classKey = c.is_object() && c.contains("component") ? "component" : "type";
                if (!c.is_object() || !c.contains(classKey) || !c[classKey].is_string()) {
                    Error(cpath, "expected a component: an object with a \"type\"");
                    continue;
                }
                const std::string typeName = c[classKey].get<std::string>();
                const ComponentRegistry::Entry* type = ComponentRegistry::Find(typeName);
                if (!type) {
                    Error(JoinPath(cpath, classKey), "unknown component \"" + typeName + "\"");
                    continue;
                }
                // On a template instance, an entry of a type the template already has changes that
                // component; any other entry adds one.
                Component* target = nullptr;
                // The first component of the type is taken, so two entries of one type on an
                // instance both land on the same component, the later writing over the earlier.
                // Without a prefab each entry adds its own component.
                if (entry.contains("prefab")) {
                    for (const auto& existing : object->Components()) {
                        if (typeName == existing->TypeName()) {
                            target = existing.get();
                            break;
                        }
                    }
                }
                if (!target) {
                    target = object->AddComponent(type->factory());
                }
                componentPaths[target] = cpath;
                ReadComponent(*target, c, cpath, root, inTemplate, *type);
            }
        }
    }

    if (auto children = entry.find("objects"); children != entry.end()) {
        if (!children->is_array()) {
            Error(JoinPath(path, "objects"), std::string("expected an array, found ") + KindOf(*children));
        } else {
            for (size_t i = 0; i < children->size(); ++i) {
                // The result is not needed: a refused child has reported its fault, and its
                // siblings are still built.
                BuildObject((*children)[i], JoinPath(JoinPath(path, "objects"), i), object, root, inTemplate);
            }
        }
    }
    return object;
}

// Takes three forms of path: "." or empty gives `root` itself, a leading '/' starts at the scene's
// roots, and anything else is searched from `root`, which is the top of the entry and not the
// object that holds the reference. Absolute paths need rootsByName, which ResolvePending fills
// first. Null means not found.
Object* SceneBuilder::ResolvePath(const std::string& target, Object* root) const
{
    if (target == "." || target.empty()) {
        return root;
    }
    if (target.front() == '/') {
        // The scene's own search walks every object for each path; with thousands of references to
        // thousands of roots that is the one quadratic step of a load, so roots are looked up by name.
        const std::string_view path = std::string_view(target).substr(1);
        // For "/Base/Gun/Tip", path is "Base/Gun/Tip" and slash is 4, so the root's name is "Base"
        // and "Gun/Tip" is searched below it. Without a slash, substr takes the whole rest as the
        // name.
        const size_t slash = path.find('/');
        const auto named = rootsByName.find(std::string(path.substr(0, slash)));
        if (named == rootsByName.end()) {
            return nullptr;
        }
        // Roots may share a name. They are tried in scene order, and the first that has the rest
        // of the path wins, so one without the part does not hide a later one that has it.
        for (Object* root : named->second) {
            if (slash == std::string_view::npos) {
                return root;
            }
            if (Object* found = root->transform.Find(std::string(path.substr(slash + 1)))) {
                return found;
            }
        }
        return nullptr;
    }
    return root ? root->transform.Find(target) : nullptr;
}

// Fills the slots of the pending references from index `from` on; earlier ones were dealt with by
// an earlier call. A reference that fails is reported and its slot is not written.
void SceneBuilder::ResolvePending(size_t from)
{
    // Rebuilt on each call, because Run builds more roots between its two calls.
    rootsByName.clear();
    for (Object* root : scene.Roots()) {
        rootsByName[root->name].push_back(root);
    }
    for (size_t i = from; i < pending.size(); ++i) {
        const PendingRef& p = pending[i];
        Object* found = nullptr;
        // Template references go by template name, not by path. All templates are built before the
        // first call, so one may name another that stands later in the file.
        if (p.kind == RefKind::Template) {
            auto it = templates.find(p.target);
            if (it == templates.end()) {
                Error(p.jsonPath, "no template named \"" + p.target + "\"");
                continue;
            }
            found = it->second;
        } else {
            // Refused before the search, so the fault is reported even when a root of that name
            // exists.
            if (p.inTemplate && !p.target.empty() && p.target.front() == '/') {
                Error(p.jsonPath, "a template may only refer to its own parts (relative paths) and to templates");
                continue;
            }
            found = ResolvePath(p.target, p.root);
            // Asked only after the search has failed, so an object that does exist is linked even
            // if its root's name is among those left out.
            if (!found && IsLeftOut(p.target)) {
                continue;  // the slot keeps no object
            }
            if (!found) {
                Error(p.jsonPath, "no object at path \"" + p.target + "\"");
                continue;
            }
        }
        // The slots are pointers into the components' own fields, so those fields must stay where
        // they are between reading and this point, and a list must already hold an item at
        // p.index.
        switch (p.slot) {
        case PendingRef::Slot::Object:
            *p.object = found;
            break;
        case PendingRef::Slot::ListItem:
            (*p.list)[p.index] = found;
            break;
        case PendingRef::Slot::Component: {
            Component* match = nullptr;
            // The first component that fits the slot is taken when the object has several.
            for (const auto& c : found->Components()) {
                if (p.matches(*c)) {
                    match = c.get();
                    break;
                }
            }
            if (!match) {
                Error(p.jsonPath, "the object at \"" + p.target + "\" has no " + p.typeName + " component");
                continue;
            }
            *p.handle = match->GetHandle();
            break;
        }
        }
    }
}

// Replaces the secrets in the paths and messages of errors from index `fromError` on.
void SceneBuilder::HideSecrets(size_t fromError)
{
    for (size_t i = fromError; i < errors.size(); ++i) {
        for (const std::string& secret : secrets) {
            for (std::string* text : {&errors[i].path, &errors[i].message}) {
                for (size_t at = text->find(secret); at != std::string::npos; at = text->find(secret, at)) {
                    text->replace(at, secret.size(), "(secret)");
                    // Steps over the 8 characters of "(secret)", so the search goes on behind the
                    // replacement. Otherwise a secret such as "secret" would be found inside it
                    // again and the loop would not end.
                    at += 8;
                }
            }
        }
    }
}

// Picks from leaveOut the entries that may really be skipped, as path to name. An unresolved
// reference to a skipped root is accepted without an error, so its name must mean that one entry
// and nothing else. Run has to call this after the templates and before the objects, or objects
// already built would be counted twice.
std::map<std::string, std::string> SceneBuilder::LeavableRoots() const
{
    std::map<std::string, std::string> leavable;
    if (leaveOut.empty()) {
        return leavable;
    }
    std::map<std::string, int> uses;  // of each name among the roots and templates
    for (const Object* root : scene.Roots()) {
        ++uses[root->name];  // the templates just built, and what outlived the last load
    }
    std::map<std::string, std::string> nameOf;  // the named entries' names
    for (const char* key : {"templates", "objects", "levels"}) {
        auto list = doc.find(key);
        if (list == doc.end() || !list->is_array()) {
            continue;
        }
        for (size_t i = 0; i < list->size(); ++i) {
            const nlohmann::json& entry = (*list)[i];
            auto name = entry.is_object() ? entry.find("name") : entry.end();
            if (name == entry.end() || !name->is_string()) {
                continue;
            }
            ++uses[name->get<std::string>()];
            const std::string path = JoinPath(std::string("/") + key, i);
            // leaveOut holds entry paths such as "/levels/3". Templates only add to the counts and
            // are not candidates themselves.
            if (key != std::string("templates") && leaveOut.count(path)) {
                nameOf[path] = name->get<std::string>();
            }
        }
    }
    for (const auto& [path, name] : nameOf) {
        // Two entries called "Arena" give a count of 2, so both are built even if leaveOut lists
        // them. Empty names and names with '/' are kept as well, because BuildObject has to see
        // them to report them.
        if (uses[name] == 1 && !name.empty() && name.find('/') == std::string::npos) {
            leavable.emplace(path, name);
        }
    }
    return leavable;
}

bool SceneBuilder::IsLeftOut(const std::string& target) const
{
    if (leftOutRoots.empty() || target.empty() || target.front() != '/') {
        return false;
    }
    // For "/Arena/Gate" the second slash is at 6, so 5 characters from index 1 give "Arena". For
    // "/Arena" the search gives npos, and substr cuts the huge count at the end of the text, again
    // giving "Arena".
    return leftOutRoots.count(target.substr(1, target.find('/', 1) - 1)) > 0;
}

// True when this run added no error; errors already in the list do not count against it. A false
// result does not undo what was built.
bool SceneBuilder::Run()
{
    const size_t errorsBefore = errors.size();
    // The limit is for this load alone, so objects already in the scene do not use it up.
    objectLimit = scene.Objects().size() + ContentLimits::kMaxObjects;
    if (auto l = doc.find("layers"); l != doc.end()) {
        if (!l->is_object()) {
            Error("/layers", "expected an object of layer names to numbers");
        } else {
            for (auto it = l->begin(); it != l->end(); ++it) {
                if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 31) {
                    Error(JoinPath("/layers", it.key()), "expected a layer number from 0 to 31");
                } else {
                    layers[it.key()] = int(it->get<int64_t>());
                }
            }
        }
    }
    // emplace does not replace an existing key, so a "Default" given by the file keeps its number.
    layers.emplace("Default", 0);

    // Gives null both for a missing section, which is allowed, and for one that is no array, which
    // is reported.
    auto section = [&](const char* key) -> const nlohmann::json* {
        auto it = doc.find(key);
        if (it == doc.end()) {
            return nullptr;
        }
        if (!it->is_array()) {
            Error(std::string("/") + key, std::string("expected an array, found ") + KindOf(*it));
            return nullptr;
        }
        return &*it;
    };

    // Templates first, complete with their references, so that instances clone finished templates.
    if (const nlohmann::json* list = section("templates")) {
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string path = JoinPath("/templates", i);
            Object* t = BuildObject((*list)[i], path, nullptr, nullptr, true);
            if (!t) {
                continue;
            }
            t->MarkTemplate();
            if (templates.count(t->name)) {
                // The later template still takes over the name below, but the error already makes
                // the load fail.
                Error(JoinPath(path, "name"), "a second template named \"" + t->name + "\"");
            }
            templates[t->name] = t;
        }
    }
    ResolvePending(0);
    // References from here on belong to objects and levels; those before it have been resolved.
    const size_t sceneRefs = pending.size();
    const std::map<std::string, std::string> leavable = LeavableRoots();
    // All the names are in place before any object is built, so a reference to a skipped root is
    // known wherever it stands.
    for (const auto& [path, name] : leavable) {
        leftOutRoots.insert(name);
    }
    for (const char* key : {"objects", "levels"}) {
        if (const nlohmann::json* list = section(key)) {
            for (size_t i = 0; i < list->size(); ++i) {
                const std::string path = JoinPath(std::string("/") + key, i);
                if (leavable.count(path)) {
                    continue;
                }
                // readLevel, when set, is called after the leave-out test and right before the
                // entry is used, so a skipped level is not read. `list` points into the document,
                // so the call must leave the "levels" array itself in place.
                if (readLevel && key == std::string("levels") && !readLevel(i)) {
                    Error(path, "cannot be read again");
                    continue;
                }
                BuildObject((*list)[i], path, nullptr, nullptr, false);
            }
        }
    }
    // Waits for both sections, so objects and levels may refer to each other in either direction.
    ResolvePending(sceneRefs);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        static const char* kSections[] = {"layers", "materials", "sounds", "templates", "objects", "levels"};
        // "materials" and "sounds" are accepted as known sections although nothing in this run
        // reads them.
        if (std::find(std::begin(kSections), std::end(kSections), it.key()) == std::end(kSections)) {
            Error(JoinPath("", it.key()), "unknown section of the scene file");
        }
    }
    // Runs even when the load has errors, so OnLoaded may meet references that were left
    // unresolved.
    for (Component* c : loaded) {
        c->OnLoaded();
    }
    // The rules run only on a load without new faults, so they need not cope with objects or
    // references that failed above.
    if (checks && errors.size() == errorsBefore) {
        const ContentCheck check(scene, paths, componentPaths, errors, file);
        for (const auto& rule : SceneContent::Checks()) {
            rule(check);
        }
    }
    // Comes after the rules, because they are handed the same error list and may add to it.
    HideSecrets(errorsBefore);
    return errors.size() == errorsBefore;
}

}  // namespace bf
