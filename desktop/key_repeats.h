#pragma once

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace desktop {

// A key press or release as the window system delivered it.
struct DeliveredKey {
    bool press = true;
    int key = 0; // a Qt::Key
    // When the window system made the event, in its own milliseconds; 0 for an event that
    // carries no time (one that a program made up).
    std::uint32_t timestamp = 0;
    bool autoRepeat = false; // as Qt's platform plugin flagged it
};

// A held key's auto-repeats that pile up while the program is not reading its queue (a blocking
// sleep, a window being set up) are merged into the key-down already waiting, so the program
// sees one key-down, not a burst of stale ones. Separate presses are never merged.
//
// An auto-repeat is merged when it was made before the program read the key-down it would join.
// The window system's clock is matched to ours by the quickest delivery seen so far, which can
// only make a wait look shorter: until a quick delivery is seen, nothing is merged.
class KeyRepeats {
public:
    // Called for every key press and release the window system delivers, in order, with the
    // time the program read it (milliseconds on a steady clock). True for a press that reaches
    // the key-down handler.
    bool isKeyDown(const DeliveredKey& event, std::int64_t readAt);

    // The same for a QKeyEvent, read now. Those that a program made pass untouched: true for a
    // press.
    bool reachesKeyDown(const QKeyEvent& event);

private:
    struct Seen {
        bool press;
        int key;
        std::uint32_t timestamp;
    };
    struct KeyDown {
        int key;
        std::uint32_t timestamp;
        std::uint32_t readAt;
    };

    bool isAutoRepeat(const DeliveredKey& event) const;
    bool joinsWaitingKeyDown(const DeliveredKey& event) const;
    void matchClocks(std::uint32_t timestamp, std::uint32_t readAt);
    bool madeBefore(std::uint32_t timestamp, std::uint32_t readAt) const;

    // Our clock minus the window system's, both taken modulo 2^32 ms as the window system's
    // timestamps are; the smallest difference seen.
    std::optional<std::uint32_t> clockOffset_;
    std::optional<Seen> last_;
    // The last key-down handed on, while later events may still merge into it.
    std::optional<KeyDown> lastKeyDown_;
};

} // namespace desktop
