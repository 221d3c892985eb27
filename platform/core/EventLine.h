#pragma once
// One line of the event stream, written into a buffer the caller keeps: the same bytes as the JSON
// library's compact dump of that object (keys in byte order, a later field of the same name
// replacing an earlier one, bytes that are not UTF-8 as U+FFFD), without building the object, so
// that an event costs no allocation once the buffer has grown to the longest line.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/EventStream.h"

namespace eng {

// At most this many fields in one line, the type and the stamp's included.
constexpr int kMaxEventFields = 32;

// Replaces `out` with the line (no newline): "event" = type, then the stamp's fields when there is
// one, then `fields`.
void WriteEventLine(std::string& out, std::string_view type, const EventStamp* stamp,
                    std::initializer_list<EventField> fields);

}  // namespace eng
