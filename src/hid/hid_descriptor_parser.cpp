// A HID report-descriptor parser after HID 1.11, section 6.2.2 (Report Descriptor) and
// section 5.8 (Format of Items).
#include "hid/hid_descriptor_parser.h"

#include <algorithm>
#include <set>
#include <utility>

#include "foundation/format.h"
#include "hid/hid_items.h"

namespace garvish {
namespace {

// Limits that keep a hostile descriptor from using unbounded memory. Real devices stay far
// below them (the kernel allows 4096 descriptor bytes and 16 KiB reports).
constexpr std::uint32_t kMaxReportSize = 256;
constexpr std::uint32_t kMaxElementBits = 32;
constexpr std::uint32_t kMaxReportCount = 12288;
constexpr std::uint32_t kMaxReportBits = 16384 * 8;
constexpr std::size_t kMaxElements = 65536;
constexpr std::size_t kMaxPushDepth = 32;
constexpr std::size_t kMaxCollectionDepth = 64;

// A number as an item carries it: signed or unsigned depending on what it means.
struct ItemNumber {
    std::int64_t sdata = 0;
    std::uint64_t udata = 0;
    bool set = false;
};

struct GlobalState {
    std::uint32_t usagePage = 0;
    ItemNumber logicalMinimum, logicalMaximum, physicalMinimum, physicalMaximum;
    std::uint32_t reportSize = 0;
    std::uint32_t reportId = 0;
    std::uint32_t reportCount = 0;
};

// One run of consecutive 32-bit (page << 16 | id) usages, and whether it was given as a
// four-byte (extended) usage, which carries its own page.
struct UsageRun {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool extended = false;

    std::uint32_t page() const { return first >> 16; }
    std::uint64_t count() const { return std::uint64_t{last} - first + 1; }
};

// Usages of the next main item, in order.
struct LocalState {
    std::vector<UsageRun> usageRuns;
    std::optional<std::uint32_t> usageMinimum, usageMaximum;
    bool maximumExtended = false;

    // As the kernel does on reaching a main item (hid_concatenate_last_usage_page): the
    // short usages before it take the last Usage Page, from the end back to the first one
    // already on that page. "Usage Page (Consumer) Usage (6) Usage Page (Generic Desktop)
    // Collection" is thus a Keyboard collection.
    void applyLastUsagePage(std::uint32_t usagePage) {
        for (auto run = usageRuns.rbegin(); run != usageRuns.rend(); ++run) {
            if (run->extended) continue;
            if (run->page() == usagePage) break;
            run->first = (usagePage << 16) | (run->first & 0xFFFF);
            run->last = (usagePage << 16) | (run->last & 0xFFFF);
        }
    }
};

// Walks the usages of a list slot by slot without starting over for each slot; past the end
// the last usage repeats (section 6.2.2.8), and without any usage every slot has usage 0.
class UsageCursor {
public:
    explicit UsageCursor(const std::vector<UsageRun>& runs) : runs_(runs) {}

    std::uint32_t current() const {
        if (runs_.empty()) return 0;
        if (run_ == runs_.size()) return runs_.back().last;
        return runs_[run_].first + static_cast<std::uint32_t>(offset_);
    }
    void advance() {
        if (run_ == runs_.size()) return;
        if (++offset_ == runs_[run_].count()) {
            ++run_;
            offset_ = 0;
        }
    }

private:
    const std::vector<UsageRun>& runs_;
    std::size_t run_ = 0;
    std::uint64_t offset_ = 0;
};

// A maximum is read signed when that keeps it at or above the minimum, and unsigned
// otherwise: many devices write 0..255 as 15 00 25 FF.
std::int64_t resolveMaximum(const ItemNumber& minimum, const ItemNumber& maximum) {
    if (maximum.sdata >= minimum.sdata) return maximum.sdata;
    return static_cast<std::int64_t>(maximum.udata);
}

class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    Result<HIDParsedDescriptor> run() {
        std::size_t pos = 0;
        while (pos < bytes_.size() && !error_) pos = item(pos);
        if (!error_ && !collections_.empty()) {
            fail(bytes_.size(),
                 formatString("%zu collection(s) are not closed", collections_.size()));
        }
        if (error_) return std::move(*error_);
        HIDParsedDescriptor result;
        result.elements = std::move(elements_);
        result.applicationUsages = std::move(applicationUsages_);
        result.usesReportIds = usesReportIds_;
        result.inputUsagePages.assign(inputUsagePages_.begin(), inputUsagePages_.end());
        return result;
    }

private:
    void fail(std::size_t offset, const std::string& what) {
        if (error_) return;
        error_ = Error::errorWithDomainCodeDescription(
            kHIDDescriptorErrorDomain, 1,
            formatString("Invalid HID report descriptor at byte %zu: %s.", offset, what.c_str()));
    }

    // Reads the item at `start` and answers where the next one begins.
    std::size_t item(std::size_t start) {
        const std::uint8_t prefix = bytes_[start];
        if (prefix == kHIDLongItemPrefix) return longItem(start);
        const std::size_t size = hidItemDataSize(prefix);
        const std::size_t pos = start + 1;
        if (bytes_.size() - pos < size) {
            fail(start, formatString("the item 0x%02X needs %zu data bytes, %zu remain", prefix,
                                     size, bytes_.size() - pos));
            return bytes_.size();
        }
        const ItemNumber number = itemNumber(bytes_.subspan(pos, size));
        const HIDItemTag tag = hidItemTag(prefix);
        switch (hidItemType(tag)) {
            case HIDItemType::Main:
                mainItem(start, tag, number);
                break;
            case HIDItemType::Global:
                globalItem(start, tag, number);
                break;
            case HIDItemType::Local:
                localItem(start, tag, number, size);
                break;
            case HIDItemType::Reserved:
                fail(start, formatString("the item 0x%02X has the reserved type 3", prefix));
                break;
        }
        return pos + size;
    }

    // Long items carry no meaning for input; they are skipped whole (section 6.2.2.3).
    std::size_t longItem(std::size_t start) {
        std::size_t pos = start + 1;
        if (bytes_.size() - pos < 2) {
            fail(start, "the long item is truncated");
            return bytes_.size();
        }
        const std::size_t dataSize = bytes_[pos];
        pos += 2;
        if (bytes_.size() - pos < dataSize) {
            fail(start, formatString("the long item needs %zu data bytes, %zu remain", dataSize,
                                     bytes_.size() - pos));
            return bytes_.size();
        }
        return pos + dataSize;
    }

    // The item's data, little-endian, as both an unsigned and a sign-extended number.
    static ItemNumber itemNumber(std::span<const std::uint8_t> data) {
        ItemNumber number;
        number.set = true;
        for (std::size_t i = 0; i < data.size(); ++i)
            number.udata |= std::uint64_t{data[i]} << (8 * i);
        number.sdata = static_cast<std::int64_t>(number.udata);
        const std::size_t size = data.size();
        if (size > 0 && (number.udata >> (8 * size - 1)) & 1)
            number.sdata =
                static_cast<std::int64_t>(number.udata | (~std::uint64_t{0} << (8 * size)));
        return number;
    }

    std::uint32_t fullUsage(const ItemNumber& number, std::size_t size) const {
        // Section 6.2.2.8: a four-byte usage carries its own page in the high 16 bits.
        if (size == 4) return static_cast<std::uint32_t>(number.udata);
        return (global_.usagePage << 16) | static_cast<std::uint32_t>(number.udata & 0xFFFF);
    }

    void localItem(std::size_t offset, HIDItemTag tag, const ItemNumber& number, std::size_t size) {
        switch (tag) {
            case HIDItemTag::Usage:
                local_.usageRuns.push_back(
                    UsageRun{fullUsage(number, size), fullUsage(number, size), size == 4});
                break;
            case HIDItemTag::UsageMinimum:
                local_.usageMinimum = fullUsage(number, size);
                addUsageRange(offset);
                break;
            case HIDItemTag::UsageMaximum:
                local_.usageMaximum = fullUsage(number, size);
                // The kernel takes a range as extended when its maximum is.
                local_.maximumExtended = size == 4;
                addUsageRange(offset);
                break;
            default:
                break;  // designators, strings and delimiters do not change the elements
        }
    }

    // A range is complete once both ends are known, in whichever order they came.
    void addUsageRange(std::size_t offset) {
        if (!local_.usageMinimum || !local_.usageMaximum) return;
        std::uint32_t first = *local_.usageMinimum;
        std::uint32_t last = *local_.usageMaximum;
        if ((last >> 16) != (first >> 16)) last = (first & 0xFFFF0000u) | (last & 0xFFFF);
        if (last < first) {
            fail(offset, formatString("Usage Maximum 0x%X is below Usage Minimum 0x%X",
                                      last & 0xFFFF, first & 0xFFFF));
            return;
        }
        local_.usageRuns.push_back(UsageRun{first, last, local_.maximumExtended});
        local_.usageMinimum.reset();
        local_.usageMaximum.reset();
    }

    void globalItem(std::size_t offset, HIDItemTag tag, const ItemNumber& number) {
        switch (tag) {
            case HIDItemTag::UsagePage:
                global_.usagePage = static_cast<std::uint32_t>(number.udata & 0xFFFF);
                break;
            case HIDItemTag::LogicalMinimum:
                global_.logicalMinimum = number;
                break;
            case HIDItemTag::LogicalMaximum:
                global_.logicalMaximum = number;
                break;
            case HIDItemTag::PhysicalMinimum:
                global_.physicalMinimum = number;
                break;
            case HIDItemTag::PhysicalMaximum:
                global_.physicalMaximum = number;
                break;
            case HIDItemTag::UnitExponent:
            case HIDItemTag::Unit:
                break;
            case HIDItemTag::ReportSize:
                if (number.udata > kMaxReportSize) {
                    fail(offset, formatString("Report Size %llu is larger than %u bits",
                                              static_cast<unsigned long long>(number.udata),
                                              kMaxReportSize));
                    return;
                }
                global_.reportSize = static_cast<std::uint32_t>(number.udata);
                break;
            case HIDItemTag::ReportCount:
                if (number.udata > kMaxReportCount) {
                    fail(offset, formatString("Report Count %llu is larger than %u",
                                              static_cast<unsigned long long>(number.udata),
                                              kMaxReportCount));
                    return;
                }
                global_.reportCount = static_cast<std::uint32_t>(number.udata);
                break;
            case HIDItemTag::ReportId:
                if (number.udata == 0 || number.udata > 255) {
                    fail(offset, formatString("Report ID %llu is outside 1 to 255",
                                              static_cast<unsigned long long>(number.udata)));
                    return;
                }
                global_.reportId = static_cast<std::uint32_t>(number.udata);
                usesReportIds_ = true;
                break;
            case HIDItemTag::Push:
                if (globalStack_.size() >= kMaxPushDepth) {
                    fail(offset, formatString("more than %zu nested Push items", kMaxPushDepth));
                    return;
                }
                globalStack_.push_back(global_);
                break;
            case HIDItemTag::Pop:
                if (globalStack_.empty()) {
                    fail(offset, "Pop without a matching Push");
                    return;
                }
                global_ = globalStack_.back();
                globalStack_.pop_back();
                break;
            default:
                break;  // reserved global tags carry nothing we use
        }
    }

    void mainItem(std::size_t offset, HIDItemTag tag, const ItemNumber& number) {
        local_.applyLastUsagePage(global_.usagePage);
        switch (tag) {
            case HIDItemTag::Input:
                field(offset, number, 0);
                break;
            case HIDItemTag::Output:
                field(offset, number, 1);
                break;
            case HIDItemTag::Feature:
                field(offset, number, 2);
                break;
            case HIDItemTag::Collection:
                openCollection(offset, number);
                break;
            case HIDItemTag::EndCollection:
                if (collections_.empty()) {
                    fail(offset, "End Collection without an open collection");
                    return;
                }
                collections_.pop_back();
                break;
            default:
                fail(offset,
                     formatString("unknown main item tag 0x%X", static_cast<unsigned>(tag) >> 4));
                return;
        }
        local_ = LocalState{};  // section 6.2.2.8: local items end with each main item
    }

    bool addElement(std::size_t offset, HIDElement element) {
        if (elements_.size() >= kMaxElements) {
            fail(offset, formatString("more than %zu elements", kMaxElements));
            return false;
        }
        element.cookie = static_cast<std::uint32_t>(elements_.size() + 1);
        element.parentCookie = collections_.empty() ? 0 : collections_.back();
        elements_.push_back(std::move(element));
        return true;
    }

    void openCollection(std::size_t offset, const ItemNumber& number) {
        if (collections_.size() >= kMaxCollectionDepth) {
            fail(offset, formatString("collections nested deeper than %zu", kMaxCollectionDepth));
            return;
        }
        const std::uint32_t usage = UsageCursor(local_.usageRuns).current();
        HIDElement element;
        element.type = HIDElementType::Collection;
        element.usagePage = usage >> 16;
        element.usage = usage & 0xFFFF;
        element.collectionType = static_cast<HIDCollectionType>(number.udata & 0xFF);
        if (!addElement(offset, std::move(element))) return;
        if ((number.udata & 0xFF) == static_cast<std::uint8_t>(HIDCollectionType::Application)) {
            applicationUsages_.push_back(HIDUsagePair{usage >> 16, usage & 0xFFFF});
        }
        collections_.push_back(elements_.back().cookie);
    }

    // An Input (kind 0), Output (1) or Feature (2) item: report count fields of report size
    // bits each, placed after the previous fields of the same report.
    void field(std::size_t offset, const ItemNumber& number, int kind) {
        const std::uint32_t flags = static_cast<std::uint32_t>(number.udata);
        const bool constant = flags & hid::kConstant;
        const bool variable = flags & hid::kVariable;
        const bool relative = flags & hid::kRelative;
        const bool nullState = flags & hid::kNullState;
        const std::uint32_t size = global_.reportSize;
        const std::uint32_t count = global_.reportCount;

        std::uint32_t& position = reportBits_[kind][global_.reportId];
        const std::uint64_t end = std::uint64_t{position} + std::uint64_t{size} * count;
        if (end > kMaxReportBits) {
            fail(offset, formatString("report %u is longer than %u bytes", global_.reportId,
                                      kMaxReportBits / 8));
            return;
        }
        const std::uint32_t start = position;
        position = static_cast<std::uint32_t>(end);
        // Every page an Input item names, padding included: what the node can report.
        if (kind == 0) {
            for (const UsageRun& run : local_.usageRuns) inputUsagePages_.insert(run.page());
        }
        if (constant || size == 0 || count == 0) return;  // padding
        // Values are read as at most 32 bits; a wider field keeps its place in the report
        // but gives no elements rather than values cut short.
        if (size > kMaxElementBits) return;

        HIDElement element;
        element.logicalMin = global_.logicalMinimum.sdata;
        element.logicalMax = resolveMaximum(global_.logicalMinimum, global_.logicalMaximum);
        const bool physicalDefined =
            (global_.physicalMinimum.set || global_.physicalMaximum.set) &&
            !(global_.physicalMinimum.sdata == 0 && global_.physicalMaximum.sdata == 0);
        if (physicalDefined) {
            element.physicalMin = global_.physicalMinimum.sdata;
            element.physicalMax = resolveMaximum(global_.physicalMinimum, global_.physicalMaximum);
        } else {
            element.physicalMin = element.logicalMin;
            element.physicalMax = element.logicalMax;
        }
        element.reportId = global_.reportId;
        element.reportBitSize = size;
        element.isRelative = relative;
        element.hasNullState = nullState;
        if (kind == 0) {
            element.type = !variable   ? HIDElementType::InputScanCodes
                           : size == 1 ? HIDElementType::InputButton
                                       : HIDElementType::InputMisc;
        } else {
            element.type = kind == 1 ? HIDElementType::Output : HIDElementType::Feature;
        }
        // A variable field takes the i-th usage; every slot of an array field names the
        // first usage of its list.
        UsageCursor usages(local_.usageRuns);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t usage = usages.current();
            element.usagePage = usage >> 16;
            element.usage = usage & 0xFFFF;
            element.reportBitOffset = start + i * size;
            if (!addElement(offset, element)) return;
            if (variable) usages.advance();
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::optional<Error> error_;
    GlobalState global_;
    std::vector<GlobalState> globalStack_;
    LocalState local_;
    std::vector<std::uint32_t> collections_;  // cookies of the open collections
    std::vector<HIDElement> elements_;
    std::vector<HIDUsagePair> applicationUsages_;
    std::set<std::uint32_t> inputUsagePages_;
    bool usesReportIds_ = false;
    std::uint32_t reportBits_[3][256] = {};  // next free bit by kind and report ID
};

}  // namespace

Result<HIDParsedDescriptor> parseHIDReportDescriptor(std::span<const std::uint8_t> descriptor) {
    return Parser(descriptor).run();
}

}  // namespace garvish
