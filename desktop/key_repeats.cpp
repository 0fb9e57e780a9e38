#include "desktop/key_repeats.h"

#include <QKeyEvent>

#include <chrono>

namespace desktop {

namespace {

// Both clocks count whole milliseconds, so the matched clocks can be a millisecond out each
// way; an event counts as made before a read only when it clearly was.
constexpr std::int32_t clockSlack = 2;

std::int32_t signedDifference(std::uint32_t later, std::uint32_t earlier) {
    return static_cast<std::int32_t>(later - earlier);
}

} // namespace

bool KeyRepeats::isKeyDown(const DeliveredKey& event, std::int64_t readAt) {
    const auto read = static_cast<std::uint32_t>(readAt);
    const bool repeat = event.press && isAutoRepeat(event);
    last_ = Seen{event.press, event.key, event.timestamp};
    if (lastKeyDown_ && lastKeyDown_->key != event.key) {
        lastKeyDown_.reset(); // another key came between: nothing to merge into
    }
    if (event.timestamp == 0) {
        // Made by a program, not by the window system: it cannot have waited in the queue.
        if (event.press) {
            lastKeyDown_.reset();
        }
        return event.press;
    }
    matchClocks(event.timestamp, read);
    if (!event.press) {
        return false;
    }
    if (repeat && joinsWaitingKeyDown(event)) {
        return false; // joins the key-down that was still waiting when it was made
    }
    lastKeyDown_ = KeyDown{event.key, event.timestamp, read};
    return true;
}

// A repeat stamped no later than the key-down before it carries no time of its own (Qt's Wayland
// plugin makes repeats itself, with the press's time, and cannot while the program is blocked):
// it never joins.
bool KeyRepeats::joinsWaitingKeyDown(const DeliveredKey& event) const {
    return lastKeyDown_ && signedDifference(event.timestamp, lastKeyDown_->timestamp) > 0 &&
           madeBefore(event.timestamp, lastKeyDown_->readAt);
}

// X sends a held key's repeats as a release and a press at the same moment; other window
// systems send presses alone, or flag them.
bool KeyRepeats::isAutoRepeat(const DeliveredKey& event) const {
    if (event.autoRepeat) {
        return true;
    }
    if (!last_ || last_->key != event.key) {
        return false;
    }
    return last_->press || last_->timestamp == event.timestamp;
}

void KeyRepeats::matchClocks(std::uint32_t timestamp, std::uint32_t readAt) {
    const std::uint32_t offset = readAt - timestamp;
    if (!clockOffset_ || signedDifference(offset, *clockOffset_) < 0) {
        clockOffset_ = offset;
    }
}

bool KeyRepeats::madeBefore(std::uint32_t timestamp, std::uint32_t readAt) const {
    const std::uint32_t made = timestamp + *clockOffset_;
    return signedDifference(readAt, made) > clockSlack;
}

bool KeyRepeats::reachesKeyDown(const QKeyEvent& event) {
    const bool press = event.type() == QEvent::KeyPress;
    if (!event.spontaneous()) {
        return press;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const DeliveredKey delivered{press, event.key(), static_cast<std::uint32_t>(event.timestamp()),
                                 event.isAutoRepeat()};
    return isKeyDown(delivered, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace desktop
