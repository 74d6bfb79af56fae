// The engine's mapping list: edits, settings, announcements and automatic switching.
#include <algorithm>
#include <any>
#include <cctype>

#include "engine/gx_input_controller.h"
#include "engine/possible_names.h"
#include "foundation/localized_strings.h"
#include "foundation/log.h"

namespace garvish {

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string lowercased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Stands in when the engine has no desktop to ask: no windows, never an activation.
class NoWindowsWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    std::vector<WindowDescription> onScreenWindows() override { return {}; }
    void setActivationHandler(ActivationHandler) override {}
};

}  // namespace

// Exact, case-sensitive comparison in list order, so among mappings that share a name the one
// nearest the front wins.
std::shared_ptr<GXMapping> GXInputController::mappingForKey(std::string_view name) const {
    for (const auto& mapping : mappings_)
        if (mapping->name() == name) return mapping;
    return nullptr;
}

// Compares identity, not names: a renamed mapping keeps its position, and two mappings with equal
// names stay distinct.
std::int64_t GXInputController::indexOfMapping(const GXMapping* mapping) const {
    for (std::size_t i = 0; i < mappings_.size(); ++i)
        if (mappings_[i].get() == mapping) return static_cast<std::int64_t>(i);
    return kMappingNotFound;
}

// --- Activation ---

void GXInputController::activateMapping(const std::shared_ptr<GXMapping>& mapping) {
    // Null means "go back to the manual choice". With no manual choice either, the next line
    // returns and nothing changes.
    const std::shared_ptr<GXMapping> chosen = mapping ? mapping : manualMapping_;
    if (!chosen || chosen == currentMapping_) return;
    manualMapping_ = chosen;
    activateMappingForcibly(chosen);
}

// Unlike activateMapping, this does not stop when the mapping is already current and leaves
// manualMapping_ alone. Rename and merge rely on that to announce the current mapping again after
// changing it in place.
void GXInputController::activateMappingForcibly(const std::shared_ptr<GXMapping>& mapping) {
    if (!mapping) return;
    logf(LogLevel::Info, "Switching to mapping %s.", mapping->name().c_str());
    // The inputs that hold outputs of the old mapping now drive the new one's, so nothing
    // would ever release what is held.
    if (currentMapping_ && currentMapping_ != mapping) releaseOutputsOfMapping(*currentMapping_);
    currentMapping_ = mapping;
    // Posted after currentMapping_ is set, so observers that ask the engine see the new mapping.
    // The index is stored as std::uint64_t, and std::any_cast must name exactly that type.
    services_.center->post(
        kMappingChangedNotification, this,
        {{kMappingKey, std::any(mapping)},
         {kMappingIndexKey, std::any(static_cast<std::uint64_t>(indexOfMapping(mapping.get())))}});
}

void GXInputController::activateMappingForProcess(const RunningApplication& application) {
    // activateMapping records whatever it activates as the manual choice. Automatic switching must
    // not count as one, so the choice is saved here and put back afterwards. With manual mapping A
    // and a match on B, B becomes current while manualMapping_ ends as A again.
    const std::shared_ptr<GXMapping> manual = manualMapping_;
    // Declared before the names object, so the fallback outlives it.
    NoWindowsWorkspace noWindows;
    Workspace& workspace = services_.workspace ? *services_.workspace : noWindows;
    const GXPossibleNames names(application, workspace);

    // Candidates are tried in the order given, and the first that names a mapping ends the search.
    for (const std::string& candidate : names.possibleMappingNames()) {
        if (auto mapping = mappingForKey(candidate)) {
            activateMapping(mapping);
            manualMapping_ = manual;
            return;
        }
    }
    // No candidate matched: return to the manual mapping, which also makes it current before a
    // possible rename below.
    activateMapping(manual);
    // A placeholder mapping is claimed by the first application without a mapping of its own.
    if (manual) {
        const std::string name = lowercased(manual->name());
        if (name == "@application" || name == lowercased(localizedString("@Application")))
            renameMappingTo(manual, names.bestMappingName());
    }
    manualMapping_ = manual;
}

// --- Settings and announcements ---

void GXInputController::save() {
    logInfo("Saving mappings to defaults.");
    nlohmann::json stored = nlohmann::json::array();
    for (const auto& mapping : mappings_) stored.push_back(mapping->serialize());
    // A returned error means the write failed. It is only logged; the edited list stays in effect
    // in memory.
    if (auto error = services_.defaults->setObjectForKey(kMappingsDefaultsKey, std::move(stored)))
        logf(LogLevel::Error, "Could not save the mappings: %s",
             error->localizedDescription.c_str());
}

// Each mapping gets the whole list. This runs after every edit as well as after loading, so it is
// repeated on mappings already processed.
void GXInputController::postLoadProcess() {
    for (const auto& mapping : mappings_) mapping->postLoadProcess(mappings_);
}

void GXInputController::mappingsSet() {
    postLoadProcess();
    // The std::any holds a copy of the vector: observers get a snapshot of the order, but share
    // the mapping objects with the engine.
    services_.center->post(
        kMappingListChangedNotification, this,
        {{kMappingListKey, std::any(mappings_)}, {kMappingKey, std::any(currentMapping_)}});
}

void GXInputController::mappingsChanged() {
    save();
    mappingsSet();
}

void GXInputController::load() {
    const long long selected = services_.defaults->integerForKey(kSelectedDefaultsKey, 0);
    const std::optional<nlohmann::json> stored =
        services_.defaults->objectForKey(kMappingsDefaultsKey);

    std::vector<std::shared_ptr<GXMapping>> loaded;
    if (stored && stored->is_array()) {
        for (const auto& form : *stored) {
            // Only a dictionary is a mapping; anything else in a hand-edited file is skipped.
            if (!form.is_object()) continue;
            if (auto mapping = GXMapping::initWithSerialization(form)) loaded.push_back(mapping);
        }
    }
    // With nothing usable stored, the list and the current mapping stay as they were.
    if (loaded.empty()) return;

    mappings_ = std::move(loaded);
    const bool valid =
        selected >= 0 && static_cast<unsigned long long>(selected) < mappings_.size();
    // A selection outside the list falls back to the first mapping: 5 with three loaded gives 0.
    activateMapping(mappings_[valid ? static_cast<std::size_t>(selected) : 0]);
    // Not mappingsChanged, which would write back what was just read.
    mappingsSet();
}

// --- Edits ---

void GXInputController::insertMappingAtIndex(const std::shared_ptr<GXMapping>& mapping,
                                             std::int64_t index) {
    // An index equal to the size is allowed and appends, which addMapping relies on. Negative
    // values are ruled out before the cast to an unsigned type.
    if (!mapping || index < 0 || static_cast<std::size_t>(index) > mappings_.size()) {
        logf(LogLevel::Error, "Cannot insert a mapping at position %lld of %zu.",
             static_cast<long long>(index), mappings_.size());
        return;
    }
    mappings_.insert(mappings_.begin() + index, mapping);
    mappingsChanged();
}

void GXInputController::addMapping(const std::shared_ptr<GXMapping>& mapping) {
    insertMappingAtIndex(mapping, static_cast<std::int64_t>(mappings_.size()));
}

void GXInputController::removeMappingAtIndex(std::int64_t index) {
    // The list is never empty: there must always be a mapping to run.
    if (index < 0 || static_cast<std::size_t>(index) >= mappings_.size() || mappings_.size() < 2) {
        logf(LogLevel::Error, "Cannot remove the mapping at position %lld of %zu.",
             static_cast<long long>(index), mappings_.size());
        return;
    }
    // Looked up before the erase, since the current mapping may be the one removed. If it is the
    // last of three, current is 2 and last becomes 1, so the new last mapping is activated.
    const std::int64_t current = indexOfMapping(currentMapping_.get());
    mappings_.erase(mappings_.begin() + index);
    const auto last = static_cast<std::int64_t>(mappings_.size()) - 1;
    activateMapping(mappings_[static_cast<std::size_t>(std::min(current, last))]);
    mappingsChanged();
}

void GXInputController::moveMoveMappingFromIndex(std::int64_t from, std::int64_t to) {
    const auto count = static_cast<std::int64_t>(mappings_.size());
    // `to` counts in the list without the moved mapping.
    if (from < 0 || from >= count || to < 0 || to >= count) {
        logf(LogLevel::Error, "Cannot move a mapping from position %lld to %lld of %zu.",
             static_cast<long long>(from), static_cast<long long>(to), mappings_.size());
        return;
    }
    // This reference keeps the mapping alive between erase and insert. Moving A from 0 to 2 in A,
    // B, C, D leaves B, C, D after the erase, then gives B, C, A, D.
    std::shared_ptr<GXMapping> moved = mappings_[static_cast<std::size_t>(from)];
    mappings_.erase(mappings_.begin() + from);
    mappings_.insert(mappings_.begin() + to, std::move(moved));
    mappingsChanged();
}

void GXInputController::renameMappingTo(const std::shared_ptr<GXMapping>& mapping,
                                        std::string name) {
    if (!mapping) return;
    mapping->setName(std::move(name));
    mappingsChanged();
    // The mapping is the same object, so nothing held is released; this only announces the new
    // name.
    if (mapping == currentMapping_) activateMappingForcibly(mapping);
}

void GXInputController::mergeMappingIntoMapping(const std::shared_ptr<GXMapping>& source,
                                                const std::shared_ptr<GXMapping>& target) {
    if (!target) return;
    // A held output of the current mapping that the merge replaces would lose its input.
    if (source && target == currentMapping_) {
        for (const auto& [uid, output] : source->entries()) {
            const auto replaced = target->outputForUID(uid);
            // An output that is the same object in both mappings survives the merge and may stay
            // held. The release has to happen here, before the merge, because the activation below
            // releases nothing when the mapping is already current.
            if (replaced && replaced != output) releaseOutput(*replaced);
        }
    }
    target->mergeEntriesFrom(source.get());
    mappingsChanged();
    if (target == currentMapping_) activateMappingForcibly(target);
}

}  // namespace garvish
