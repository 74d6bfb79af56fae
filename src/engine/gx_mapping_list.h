#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"
#include "mapping/mapping.h"
#include "platform/workspace.h"

namespace garvish {

// Notifications of the mapping list; the object is the engine that holds the list.
// Payload: GXMappingListChangedInfo.
inline constexpr const char* kMappingListChangedNotification = "Garvish.MappingListChanged";
// Payload: GXMappingChangedInfo.
inline constexpr const char* kMappingChangedNotification = "Garvish.MappingChanged";

// Settings keys of the mapping list.
inline constexpr const char* kMappingsDefaultsKey = "mappings";
inline constexpr const char* kSelectedDefaultsKey = "selected";

// The position answered for a mapping that is not in the list.
inline constexpr std::int64_t kMappingNotFound = std::numeric_limits<std::int64_t>::max();

struct GXMappingListChangedInfo {
    std::vector<std::shared_ptr<GXMapping>> mappingList;  // every mapping, in order
    std::shared_ptr<GXMapping> mapping;                   // the mapping in effect
};

struct GXMappingChangedInfo {
    std::shared_ptr<GXMapping> mapping;  // the mapping now in effect
    // Its position, or kMappingNotFound (as unsigned) when it is not listed.
    std::uint64_t mappingIndex = 0;
    // A layer was held or let go: a moment's change, which the tray need not blink for.
    bool byLayer = false;
};

// One edit of the list, announced to listeners before it takes effect and again after, so
// that a list view can keep its rows and selection in step (begin/end of an insert, a move,
// a removal) instead of starting over.
struct GXMappingListChange {
    enum class Kind {
        Insert,   // `index`: where `mapping` goes
        Remove,   // `index`: where `mapping` was
        Move,     // `index` to `destination`, counted in the list without the moved mapping
        Reset,    // the whole list is replaced (loading the settings)
        Rename,   // `mapping` at `index` gets another name
        Merge,    // `mapping` at `index` takes the entries of `source`
        Current,  // `mapping` (at `index`, or kMappingNotFound) replaces `previous` in effect
        Binding,  // `mapping` at `index` binds `output` (none: nothing) to the input `uid`
    };
    Kind kind = Kind::Reset;
    std::int64_t index = kMappingNotFound;
    std::int64_t destination = kMappingNotFound;
    std::shared_ptr<GXMapping> mapping{};
    std::shared_ptr<GXMapping> previous{};  // Current: the mapping that was in effect
    std::shared_ptr<GXMapping> source{};    // Merge: where the entries come from
    std::string uid{};                      // Binding: the input
    std::shared_ptr<GXOutput> output{};     // Binding: what it is bound to from now on
};

// Told of every typed change of the list, on the main loop, synchronously.
class GXMappingListListener {
public:
    virtual ~GXMappingListListener() = default;
    virtual void mappingListWillChange(const GXMappingListChange& change) = 0;
    virtual void mappingListDidChange(const GXMappingListChange& change) = 0;
};

// The ordered list of named mappings: which is in effect (current) and which the user chose
// (manual), edits, loading from and saving to the settings, the announcements of the list
// and of the current mapping, and the choice of a mapping for the application in front.
// The list is never empty.
//
// Layers go on top: while one is held its mapping is in effect (the top one's, when there
// are several), over the base mapping that the user or the application in front chose. The
// base can change under the layers; a layer is never saved and never renames anything.
class GXMappingList {
public:
    // `sender` is the object the notifications carry (the engine that holds the list).
    GXMappingList(std::shared_ptr<UserDefaults> defaults, NotificationCenter& center,
                  std::shared_ptr<Workspace> workspace, const void* sender);

    GXMappingList(const GXMappingList&) = delete;
    GXMappingList& operator=(const GXMappingList&) = delete;

    // Listeners are held weakly and told in the order they were added.
    void addListener(std::weak_ptr<GXMappingListListener> listener);

    const std::vector<std::shared_ptr<GXMapping>>& mappings() const { return mappings_; }
    // The mapping in effect: the top layer's, else the base.
    const std::shared_ptr<GXMapping>& currentMapping() const { return currentMapping_; }
    // The mapping under the layers: the user's choice or the application's.
    const std::shared_ptr<GXMapping>& baseMapping() const { return baseMapping_; }
    const std::shared_ptr<GXMapping>& manualMapping() const { return manualMapping_; }

    // The first mapping named exactly `name`, or none.
    std::shared_ptr<GXMapping> mappingForKey(std::string_view name) const;
    // The position of that very mapping, or kMappingNotFound.
    std::int64_t indexOfMapping(const GXMapping* mapping) const;

    // The user's choice: makes `mapping` (none: the manual mapping) current and manual, and
    // remembers it as "selected" for the next start; nothing if current.
    void activateMapping(const std::shared_ptr<GXMapping>& mapping);
    // Makes `mapping` current and announces it, even when it already was.
    void activateMappingForcibly(const std::shared_ptr<GXMapping>& mapping);
    // Chooses the mapping for the application that came to the front; the manual mapping
    // and "selected" stay.
    void activateMappingForProcess(const RunningApplication& application);

    // Puts `mapping` in effect on top until popLayer() with the answered id; 0 when
    // `mapping` is not listed. A layer of a mapping that leaves the list ends with it.
    std::uint64_t pushLayer(const std::shared_ptr<GXMapping>& mapping);
    // Ends one layer; the one below, or the base, is in effect again. Unknown ids are ignored.
    void popLayer(std::uint64_t layer);
    // Ends every layer.
    void popAllLayers();
    std::size_t layerCount() const { return layers_.size(); }

    void addMapping(const std::shared_ptr<GXMapping>& mapping);
    void insertMappingAtIndex(const std::shared_ptr<GXMapping>& mapping, std::int64_t index);
    void removeMappingAtIndex(std::int64_t index);
    void moveMoveMappingFromIndex(std::int64_t from, std::int64_t to);
    void renameMappingTo(const std::shared_ptr<GXMapping>& mapping, std::string name);
    void mergeMappingIntoMapping(const std::shared_ptr<GXMapping>& source,
                                 const std::shared_ptr<GXMapping>& target);
    // One binding of `mapping` edited: `output` (none removes the binding) for the input
    // `uid`. Saved like any edit; announced to the listeners only, as the names and the order
    // of the list stay.
    void setOutputForUIDInMapping(std::shared_ptr<GXOutput> output, std::string_view uid,
                                  const std::shared_ptr<GXMapping>& mapping);

    // Writes the list and the position of the manual mapping ("selected").
    void save();
    void load();
    void postLoadProcess();
    void mappingsSet();
    // Saves and announces the list; between beginChanges and endChanges only once, at the
    // end, so that a batch of edits (a thousand imported files) is one save and one
    // announcement. The pairs may nest.
    void mappingsChanged();
    void beginChanges();
    void endChanges();

private:
    // Saves now, or at the end of a batch of changes.
    void saveChanges();
    void willChange(const GXMappingListChange& change);
    void didChange(const GXMappingListChange& change);
    // "selected": the position of the mapping the user chose, written only when it moved.
    void rememberManualMapping();
    // Makes the top layer's mapping, or the base, the one in effect, telling the listeners
    // when it changes; announces it when it changed, or always with `always`.
    void showMappingInEffect(bool always, bool byLayer = false);
    // Ends the layers of `mapping` (it leaves the list).
    void dropLayersOf(const GXMapping* mapping);

    struct Layer {
        std::uint64_t id;
        std::shared_ptr<GXMapping> mapping;
    };

    std::shared_ptr<UserDefaults> defaults_;
    NotificationCenter& center_;
    std::shared_ptr<Workspace> workspace_;
    const void* sender_;
    std::vector<std::weak_ptr<GXMappingListListener>> listeners_;
    std::vector<std::shared_ptr<GXMapping>> mappings_;
    std::shared_ptr<GXMapping> manualMapping_;
    std::shared_ptr<GXMapping> baseMapping_;
    std::shared_ptr<GXMapping> currentMapping_;
    std::vector<Layer> layers_;  // bottom first
    std::uint64_t lastLayer_ = 0;
    int batchDepth_ = 0;
    bool changedInBatch_ = false;
};

}  // namespace garvish
