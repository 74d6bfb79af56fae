/*
 * Keeps the ordered list of mappings and works out which one is in effect: the last held layer's,
 * or the base when no layer is held. Choices by the user, choices for an application and layers
 * each alter their own part of that state, then a shared step compares the outcome with the
 * current mapping and announces it. An edit tells the listeners, makes the change, tells them
 * again and then saves. Inside a batch, saving the list and announcing it wait for the outermost
 * end, while listeners still hear of each edit at once.
 */
#include "engine/gx_mapping_list.h"

#include <algorithm>
#include <cctype>

#include "engine/possible_names.h"
#include "foundation/localized_strings.h"
#include "foundation/log.h"

namespace garvish {

namespace {

// Works byte by byte. The cast matters because std::tolower is undefined for the negative values a
// signed char gives for bytes above 127.
std::string lowercased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Stands in when there is no desktop to ask: no windows.
class NoWindowsWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    std::vector<WindowDescription> onScreenWindows() override { return {}; }
    void setActivationHandler(ActivationHandler) override {}
};

}  // namespace

// A null `defaults` or `workspace` gets a substitute, so the other methods use both unchecked.
// `center` is kept by reference and must outlive the list. The settings are not read until load().
GXMappingList::GXMappingList(std::shared_ptr<UserDefaults> defaults, NotificationCenter& center,
                             std::shared_ptr<Workspace> workspace, const void* sender)
    : defaults_(defaults ? std::move(defaults) : std::make_shared<MemoryUserDefaults>()),
      center_(center),
      workspace_(workspace ? std::move(workspace) : std::make_shared<NoWindowsWorkspace>()),
      sender_(sender) {
    auto initial = std::make_shared<GXMapping>(localizedString("(default)"));
    mappings_.push_back(initial);
    layers_.reserve(8);
    baseMapping_ = initial;
    currentMapping_ = initial;
    manualMapping_ = initial;
}

void GXMappingList::addListener(std::weak_ptr<GXMappingListListener> listener) {
    listeners_.push_back(std::move(listener));
}

void GXMappingList::willChange(const GXMappingListChange& change) {
    std::erase_if(listeners_, [](const auto& listener) { return listener.expired(); });
    // Copied: a listener may add another while it is told.
    const auto listeners = listeners_;
    for (const auto& weak : listeners)
        if (auto listener = weak.lock()) listener->mappingListWillChange(change);
}

void GXMappingList::didChange(const GXMappingListChange& change) {
    const auto listeners = listeners_;
    for (const auto& weak : listeners)
        if (auto listener = weak.lock()) listener->mappingListDidChange(change);
}

std::shared_ptr<GXMapping> GXMappingList::mappingForKey(std::string_view name) const {
    for (const auto& mapping : mappings_)
        if (mapping->name() == name) return mapping;
    return nullptr;
}

std::int64_t GXMappingList::indexOfMapping(const GXMapping* mapping) const {
    for (std::size_t i = 0; i < mappings_.size(); ++i)
        if (mappings_[i].get() == mapping) return static_cast<std::int64_t>(i);
    return kMappingNotFound;
}

// --- Activation ---

void GXMappingList::activateMapping(const std::shared_ptr<GXMapping>& mapping) {
    // A copy, not a reference: the argument may be an element of the list or one of the members
    // assigned below.
    const std::shared_ptr<GXMapping> chosen = mapping ? mapping : manualMapping_;
    // Compared with the base, not with the mapping in effect. With base A and a layer of B held,
    // choosing B goes on and makes B the base as well, while choosing A stops here.
    if (!chosen || chosen == baseMapping_) return;
    manualMapping_ = chosen;
    rememberManualMapping();
    activateMappingForcibly(chosen);
}

void GXMappingList::activateMappingForcibly(const std::shared_ptr<GXMapping>& mapping) {
    if (!mapping) return;
    logf(LogLevel::Info, "Switching to mapping %s.", mapping->name().c_str());
    // Layers stay on top: while one is held, the new base waits beneath it and the forced
    // announcement names the layer's mapping.
    baseMapping_ = mapping;
    showMappingInEffect(true);
}

// Callers change baseMapping_ or layers_ first and call this afterwards, as it finds a change by
// comparing the outcome with currentMapping_. With base A, pushing B moves current from A to B,
// and popping B moves it back. Listeners hear of a real change only; `always` repeats just the
// notification, as after a rename.
void GXMappingList::showMappingInEffect(bool always, bool byLayer) {
    const std::shared_ptr<GXMapping> effective =
        layers_.empty() ? baseMapping_ : layers_.back().mapping;
    const std::int64_t index = indexOfMapping(effective.get());
    const bool changed = effective != currentMapping_;
    if (changed) {
        // Told first, so that whatever the old mapping holds can be released while its
        // inputs still lead to it.
        const GXMappingListChange change{.kind = GXMappingListChange::Kind::Current,
                                         .index = index,
                                         .mapping = effective,
                                         .previous = currentMapping_};
        willChange(change);
        currentMapping_ = effective;
        didChange(change);
    }
    if (changed || always)
        center_.postPayload(kMappingChangedNotification, sender_,
                            GXMappingChangedInfo{effective, static_cast<std::uint64_t>(index),
                                                 byLayer});
}

// --- Layers ---

std::uint64_t GXMappingList::pushLayer(const std::shared_ptr<GXMapping>& mapping) {
    if (!mapping || indexOfMapping(mapping.get()) == kMappingNotFound) return 0;
    logf(LogLevel::Info, "Holding mapping %s.", mapping->name().c_str());
    // Ids count up from 1 and are not reused when a layer ends, so 0 can mean that nothing was
    // pushed, and a late popLayer() cannot end a newer layer.
    layers_.push_back(Layer{++lastLayer_, mapping});
    showMappingInEffect(false, true);
    return lastLayer_;
}

void GXMappingList::popLayer(std::uint64_t layer) {
    const auto it = std::find_if(layers_.begin(), layers_.end(),
                                 [layer](const Layer& held) { return held.id == layer; });
    if (it == layers_.end()) return;
    // Layers may end in any order. With A held as 1 and B above it as 2, ending 1 leaves B in
    // effect and announces nothing; ending 2 brings A back.
    layers_.erase(it);
    showMappingInEffect(false, true);
}

void GXMappingList::popAllLayers() {
    if (layers_.empty()) return;
    layers_.clear();
    showMappingInEffect(false);
}

// Leaves currentMapping_ as it is, so the caller must run showMappingInEffect() afterwards.
void GXMappingList::dropLayersOf(const GXMapping* mapping) {
    std::erase_if(layers_, [mapping](const Layer& held) { return held.mapping.get() == mapping; });
}

// The choice for an application is not the user's: the manual mapping stays as it is, and
// with it "selected", so that a restart comes back to the mapping the user chose.
void GXMappingList::activateMappingForProcess(const RunningApplication& application) {
    const GXPossibleNames names(application, *workspace_);

    // The order of the candidates decides, not that of the list: if the bundle identifier names
    // the mapping at position 3 and the localized name the one at 0, position 3 wins.
    for (const std::string& candidate : names.possibleMappingNames()) {
        if (auto mapping = mappingForKey(candidate)) {
            if (mapping != baseMapping_) activateMappingForcibly(mapping);
            return;
        }
    }
    // No name matched, so the user's choice replaces whatever an earlier application brought in.
    // The copy stays the same mapping even if a listener changes manualMapping_ during the
    // activation.
    const std::shared_ptr<GXMapping> manual = manualMapping_;
    if (manual != baseMapping_) activateMappingForcibly(manual);
    // A placeholder mapping is claimed by the first application without a mapping of its own.
    if (manual) {
        // The placeholder is known by its name, plain or localized, in whatever case. Once renamed
        // it no longer matches, so later applications leave it alone, unless bestMappingName()
        // found nothing and answered the placeholder name again.
        const std::string name = lowercased(manual->name());
        if (name == "@application" || name == lowercased(localizedString("@Application")))
            renameMappingTo(manual, names.bestMappingName());
    }
}

// --- Settings and announcements ---

void GXMappingList::save() {
    logInfo("Saving mappings to defaults.");
    nlohmann::json stored = nlohmann::json::array();
    for (const auto& mapping : mappings_) stored.push_back(mapping->serialize());
    // A failed write is only logged: the edit stands in memory, and the next save writes the whole
    // list again.
    if (auto saved = defaults_->setObjectForKey(kMappingsDefaultsKey, std::move(stored)); !saved)
        logf(LogLevel::Error, "Could not save the mappings: %s",
             saved.error().localizedDescription.c_str());
    // An edit may have moved the manual mapping.
    rememberManualMapping();
}

void GXMappingList::rememberManualMapping() {
    const std::int64_t index = indexOfMapping(manualMapping_.get());
    if (index == kMappingNotFound) return;
    // Absent reads as the first mapping, as loading reads it.
    if (defaults_->integerForKey(kSelectedDefaultsKey, 0) == index) return;
    if (auto saved = defaults_->setObjectForKey(kSelectedDefaultsKey, index); !saved)
        logf(LogLevel::Error, "Could not save the selected mapping: %s",
             saved.error().localizedDescription.c_str());
}

void GXMappingList::postLoadProcess() {
    for (const auto& mapping : mappings_) mapping->postLoadProcess(mappings_);
}

void GXMappingList::mappingsSet() {
    // Comes before the announcement, so that receivers get mappings already processed against the
    // complete list.
    postLoadProcess();
    center_.postPayload(kMappingListChangedNotification, sender_,
                        GXMappingListChangedInfo{mappings_, currentMapping_});
}

void GXMappingList::mappingsChanged() {
    if (batchDepth_ > 0) {
        changedInBatch_ = true;
        return;
    }
    save();
    mappingsSet();
}

// Outside a batch this saves without announcing the list. Inside one it sets the same flag as
// mappingsChanged(), so the end of the batch announces the list too.
void GXMappingList::saveChanges() {
    if (batchDepth_ > 0)
        changedInBatch_ = true;
    else
        save();
}

void GXMappingList::beginChanges() { ++batchDepth_; }

void GXMappingList::endChanges() {
    // An end without a begin is ignored, and an inner end only counts down. For begin, begin,
    // edit, end, end the depth goes 1, 2, 1, 0 and the last end saves. A batch without an edit
    // saves nothing.
    if (batchDepth_ == 0 || --batchDepth_ > 0 || !changedInBatch_) return;
    changedInBatch_ = false;
    mappingsChanged();
}

void GXMappingList::load() {
    const long long selected = defaults_->integerForKey(kSelectedDefaultsKey, 0);
    const std::optional<nlohmann::json> stored = defaults_->objectForKey(kMappingsDefaultsKey);

    std::vector<std::shared_ptr<GXMapping>> loaded;
    if (stored && stored->is_array()) {
        for (const auto& form : *stored) {
            // Only a dictionary is a mapping; anything else in a hand-edited file is skipped.
            if (!form.is_object()) continue;
            if (auto mapping = GXMapping::initWithSerialization(form)) loaded.push_back(mapping);
        }
    }
    // Missing or unusable settings leave the list, the layers and the choice as they were, with no
    // announcement.
    if (loaded.empty()) return;

    const GXMappingListChange change{.kind = GXMappingListChange::Kind::Reset};
    willChange(change);
    mappings_ = std::move(loaded);
    // The held mappings are gone with the old list.
    layers_.clear();
    // Base, current and manual still point at the old mappings during this call; their shared
    // pointers keep those alive until the activation below.
    didChange(change);
    // A stored position outside the list falls back to the first mapping: 5 with three mappings
    // loaded, or -1, gives 0.
    const bool valid =
        selected >= 0 && static_cast<unsigned long long>(selected) < mappings_.size();
    // Read, not chosen: "selected" stays as stored until the user chooses or edits.
    const std::shared_ptr<GXMapping> chosen =
        mappings_[valid ? static_cast<std::size_t>(selected) : 0];
    if (chosen != currentMapping_ || chosen != baseMapping_) {
        // Set directly, because activateMapping() would go on to rememberManualMapping(), which
        // may write "selected".
        manualMapping_ = chosen;
        activateMappingForcibly(chosen);
    }
    // Announces without saving, unlike mappingsChanged(), so what was just read is not written
    // back.
    mappingsSet();
}

// --- Edits ---

void GXMappingList::insertMappingAtIndex(const std::shared_ptr<GXMapping>& mapping,
                                         std::int64_t index) {
    // An index equal to the size is allowed and appends. Null is refused because loops over the
    // list use its entries unchecked.
    if (!mapping || index < 0 || static_cast<std::size_t>(index) > mappings_.size()) {
        logf(LogLevel::Error, "Cannot insert a mapping at position %lld of %zu.",
             static_cast<long long>(index), mappings_.size());
        return;
    }
    const GXMappingListChange change{
        .kind = GXMappingListChange::Kind::Insert, .index = index, .mapping = mapping};
    willChange(change);
    mappings_.insert(mappings_.begin() + index, mapping);
    didChange(change);
    // Saving also keeps "selected" in step: with the manual mapping at 1, an insert at 0 moves it
    // to 2, and 2 is stored.
    mappingsChanged();
}

void GXMappingList::addMapping(const std::shared_ptr<GXMapping>& mapping) {
    insertMappingAtIndex(mapping, static_cast<std::int64_t>(mappings_.size()));
}

void GXMappingList::removeMappingAtIndex(std::int64_t index) {
    // The list is never empty: there must always be a mapping to run.
    if (index < 0 || static_cast<std::size_t>(index) >= mappings_.size() || mappings_.size() < 2) {
        logf(LogLevel::Error, "Cannot remove the mapping at position %lld of %zu.",
             static_cast<long long>(index), mappings_.size());
        return;
    }
    const std::int64_t current = indexOfMapping(baseMapping_.get());
    // Holds its own reference to the mapping, which keeps it alive past the erase for
    // dropLayersOf() and the listeners.
    const GXMappingListChange change{.kind = GXMappingListChange::Kind::Remove,
                                     .index = index,
                                     .mapping = mappings_[static_cast<std::size_t>(index)]};
    willChange(change);
    mappings_.erase(mappings_.begin() + index);
    // A layer of the removed mapping ends with it; its input then does nothing.
    dropLayersOf(change.mapping.get());
    didChange(change);
    const auto last = static_cast<std::int64_t>(mappings_.size()) - 1;
    activateMapping(mappings_[static_cast<std::size_t>(std::min(current, last))]);
    // Needed when the base stayed the same: activateMapping() then returns early, yet a dropped
    // layer may have altered which mapping is in effect.
    showMappingInEffect(false);
    mappingsChanged();
}

void GXMappingList::moveMoveMappingFromIndex(std::int64_t from, std::int64_t to) {
    const auto count = static_cast<std::int64_t>(mappings_.size());
    // `to` counts in the list without the moved mapping.
    if (from < 0 || from >= count || to < 0 || to >= count) {
        logf(LogLevel::Error, "Cannot move a mapping from position %lld to %lld of %zu.",
             static_cast<long long>(from), static_cast<long long>(to), mappings_.size());
        return;
    }
    std::shared_ptr<GXMapping> moved = mappings_[static_cast<std::size_t>(from)];
    const GXMappingListChange change{.kind = GXMappingListChange::Kind::Move,
                                     .index = from,
                                     .destination = to,
                                     .mapping = moved};
    willChange(change);
    // Moving from 0 to 2 in A, B, C, D leaves B, C, D after the erase and gives B, C, A, D after
    // the insert. A `to` of 3 is by then the end of the list, hence the upper limit checked above.
    mappings_.erase(mappings_.begin() + from);
    mappings_.insert(mappings_.begin() + to, std::move(moved));
    didChange(change);
    mappingsChanged();
}

void GXMappingList::renameMappingTo(const std::shared_ptr<GXMapping>& mapping, std::string name) {
    if (!mapping) return;
    const GXMappingListChange change{.kind = GXMappingListChange::Kind::Rename,
                                     .index = indexOfMapping(mapping.get()),
                                     .mapping = mapping};
    willChange(change);
    mapping->setName(std::move(name));
    didChange(change);
    mappingsChanged();
    // Forced, because the mapping in effect is still the same object and would not count as
    // changed. This goes out at once, even inside a batch.
    if (mapping == currentMapping_) showMappingInEffect(true);
}

void GXMappingList::mergeMappingIntoMapping(const std::shared_ptr<GXMapping>& source,
                                            const std::shared_ptr<GXMapping>& target) {
    if (!target) return;
    const GXMappingListChange change{.kind = GXMappingListChange::Kind::Merge,
                                     .index = indexOfMapping(target.get()),
                                     .mapping = target,
                                     .source = source};
    willChange(change);
    // `source` is neither checked here nor taken out of the list; a caller that wants it gone
    // removes it separately.
    target->mergeEntriesFrom(source.get());
    didChange(change);
    mappingsChanged();
    if (target == currentMapping_) showMappingInEffect(true);
}

void GXMappingList::setOutputForUIDInMapping(std::shared_ptr<GXOutput> output, std::string_view uid,
                                             const std::shared_ptr<GXMapping>& mapping) {
    if (!mapping) return;
    // Has its own copy of `output`, so that the pointer can be moved into the mapping below and
    // listeners still see it in the second call.
    const GXMappingListChange change{.kind = GXMappingListChange::Kind::Binding,
                                     .index = indexOfMapping(mapping.get()),
                                     .mapping = mapping,
                                     .uid = std::string(uid),
                                     .output = output};
    // Told first, so that an output held through the old binding is released while the
    // input still leads to it.
    willChange(change);
    mapping->setOutputForUID(std::move(output), uid);
    didChange(change);
    saveChanges();
}

}  // namespace garvish
