// The terminal input state machine; see key_decoder.h.
#include "textmode/key_decoder.h"

#include <array>
#include <vector>

#include "host/keyboard.h"

namespace quorvel::platform {

namespace {

// Turns terminal bytes into key codes. A byte outside a sequence goes straight to feedPlain; an
// ESC opens pending_, and each later byte is appended and the whole sequence classified afresh
// until it completes, breaks or times out. The classifiers keep no state, so pending_, its time
// stamp and the key queue are all that lasts between calls. The caller has to keep reporting the
// time, since an ESC with nothing after it becomes a key only through advanceTime.
constexpr std::uint8_t kEsc = 0x1B;
// Longer unfinished sequences are junk and are dropped.
constexpr std::size_t kLongestSequence = 32;

// PC scan codes of one key in its four forms; the key code is 128 + scan code.
struct KeyForms {
    int plain, shift, ctrl, alt;
};

constexpr KeyForms kUp{72, 72, 141, 152}, kDown{80, 80, 145, 160}, kLeft{75, 75, 115, 155}, kRight{77, 77, 116, 157},
    kHome{71, 71, 119, 151}, kEnd{79, 79, 117, 159}, kPageUp{73, 73, 132, 153}, kPageDown{81, 81, 118, 161},
    kInsert{82, 82, 146, 162}, kDelete{83, 83, 147, 163};
constexpr KeyForms kNone{0, 0, 0, 0};

KeyForms functionKey(int number)  // 1-12
{
    // F1 gives 59, 84, 94 and 104, F10 gives 68, 93, 103 and 113; F11 and F12 do not continue
    // these runs and need their own rows.
    if (number <= 10) return {58 + number, 83 + number, 93 + number, 103 + number};
    return number == 11 ? KeyForms{133, 135, 137, 139} : KeyForms{134, 136, 138, 140};
}

// Terminal modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
int keyCode(const KeyForms& forms, int modifier)
{
    if (forms.plain == 0) return 0;
    int bits = modifier > 1 ? modifier - 1 : 0;
    // One form is chosen even when several modifiers are held: Ctrl before Alt or Meta (10 is 2 +
    // 8), then Shift. Modifier 6 leaves bits 5, Shift and Ctrl, so Up becomes 128 + 141 = 269.
    int scan = (bits & 4) ? forms.ctrl : (bits & 10) ? forms.alt : (bits & 1) ? forms.shift : forms.plain;
    return 128 + scan;
}

// Alt with a letter or digit; 0 for any other character.
int altKey(std::uint8_t c)
{
    static constexpr std::array<int, 26> kLetterScans = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (c >= 'a' && c <= 'z') return 128 + kLetterScans[c - 'a'];
    if (c >= 'A' && c <= 'Z') return 128 + kLetterScans[c - 'A'];
    // '1' to '9' give 248 to 256, and '0' comes after '9' with 257.
    if (c >= '1' && c <= '9') return 128 + 119 + (c - '0');
    if (c == '0') return 128 + 129;
    return 0;
}

// VT "CSI n ~" numbers.
KeyForms tildeKey(int number)
{
    switch (number) {
    case 1:
    case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4:
    case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return functionKey(number - 10);
    // The numbering skips 16, so F5 is 15 but F6 is 17, and the offset grows from 10 to 11.
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return functionKey(number - 11);
    case 23: return functionKey(11);
    case 24: return functionKey(12);
    default: return kNone;
    }
}

// Final letters shared by CSI and SS3 sequences.
KeyForms letterKey(char final)
{
    switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return functionKey(final - 'P' + 1);
    default: return kNone;
    }
}

// Numeric parameters "n;m"; false when the text holds anything else
// (private-mode marks, intermediates).
bool parseParameters(std::string_view text, std::vector<int>& values)
{
    // Starting with one 0 keeps back() valid and lets an omitted number count as 0: ";5" gives 0
    // and 5.
    values.assign(1, 0);
    for (char c : text) {
        if (c == ';') {
            values.push_back(0);
        } else if (c >= '0' && c <= '9') {
            // Further digits are ignored once a value reaches 10000, so it stays at 99999 or below
            // and cannot overflow.
            if (values.back() < 10000) values.back() = values.back() * 10 + (c - '0');
        } else {
            return false;
        }
    }
    // No parameters at all is reported as an empty list, so that the callers can put in their own
    // defaults.
    if (text.empty()) values.clear();
    return true;
}

int csiKey(std::string_view parameters, char final)
{
    std::vector<int> values;
    if (!parseParameters(parameters, values)) return 0;
    int first = values.empty() ? 1 : values[0];
    int modifier = values.size() >= 2 ? values[1] : 1;
    switch (final) {
    case '~': return keyCode(tildeKey(first), modifier);
    case '^': return keyCode(tildeKey(first), 5);  // rxvt: Ctrl
    case '$': return keyCode(tildeKey(first), 2);  // rxvt: Shift
    case 'Z': return key::kShiftTab;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift + arrow
        return keyCode(letterKey(static_cast<char>(final - 'a' + 'A')), 2);
    default: return keyCode(letterKey(final), modifier);
    }
}

int ss3Key(std::string_view parameters, char final)
{
    std::vector<int> values;
    if (!parseParameters(parameters, values)) return 0;
    // A single parameter is the modifier here, whereas csiKey takes it as the key number: ESC O 5
    // P is Ctrl-F1, 128 + 94 = 222.
    int modifier = values.size() >= 2 ? values[1] : values.size() == 1 ? values[0] : 1;
    if (final >= 'a' && final <= 'd')  // rxvt: Ctrl + arrow
        return keyCode(letterKey(static_cast<char>(final - 'a' + 'A')), 5);
    if (final == 'M') return key::kEnter;  // keypad Enter in application mode
    if (final == 'X') return '=';
    // The sixteen letters index the string directly; 'p' is six past 'j' and gives '0'.
    if (final >= 'j' && final <= 'y') return "*+,-./0123456789"[final - 'j'];
    return keyCode(letterKey(final), modifier);
}

enum class Shape { Incomplete, Complete, Broken };  // Broken: the last byte does not belong

struct Verdict {
    Shape shape;
    int key = 0;  // for Complete; 0 when the sequence names no key
};

bool isFinal(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool isParameter(std::uint8_t c) { return c >= 0x20 && c <= 0x3F; }

Verdict classifyCsi(std::string_view body)
{
    if (body.empty()) return {Shape::Incomplete};
    // Tested before the general rule, because '[' is itself in the final range and would end the
    // sequence, leaving the letter behind it to be read as a typed key.
    if (body[0] == '[') {  // Linux console F1-F5: ESC [ [ A..E
        if (body.size() == 1) return {Shape::Incomplete};
        std::uint8_t c = static_cast<std::uint8_t>(body[1]);
        if (!isFinal(c)) return {Shape::Broken};
        return {Shape::Complete, c >= 'A' && c <= 'E' ? keyCode(functionKey(c - 'A' + 1), 1) : 0};
    }
    std::uint8_t last = static_cast<std::uint8_t>(body.back());
    std::string_view parameters = body.substr(0, body.size() - 1);
    // '$' also lies in the parameter range, so this test must precede isParameter. After digits
    // alone it ends the sequence, as in ESC [ 5 $ for Shift-PageUp; after anything else more bytes
    // are awaited.
    if (last == '$' && !parameters.empty() && parameters.find_first_not_of("0123456789") == std::string_view::npos)
        return {Shape::Complete, csiKey(parameters, '$')};
    if (isParameter(last)) return {Shape::Incomplete};
    if (isFinal(last)) return {Shape::Complete, csiKey(parameters, static_cast<char>(last))};
    return {Shape::Broken};
}

Verdict classifySs3(std::string_view body)
{
    if (body.empty()) return {Shape::Incomplete};
    std::uint8_t last = static_cast<std::uint8_t>(body.back());
    if (last >= 0x30 && last <= 0x3F) return {Shape::Incomplete};
    if (isFinal(last)) return {Shape::Complete, ss3Key(body.substr(0, body.size() - 1), static_cast<char>(last))};
    return {Shape::Broken};
}

// sequence starts with ESC and holds at least one more byte.
Verdict classify(std::string_view sequence)
{
    std::uint8_t introducer = static_cast<std::uint8_t>(sequence[1]);
    if (introducer == '[') return classifyCsi(sequence.substr(2));
    if (introducer == 'O') return classifySs3(sequence.substr(2));
    // Capital O was taken above as an introducer, so Alt with it is recognised only in
    // settlePending, when no sequence comes of it.
    if (int alt = altKey(introducer)) return {Shape::Complete, alt};
    return {Shape::Broken};
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs)
{
    for (char c : bytes) feed(static_cast<std::uint8_t>(c), nowMs);
}

void KeyDecoder::feed(std::uint8_t byte, std::int64_t nowMs)
{
    // An ESC whose time is up must be settled before this byte is looked at, or the byte would be
    // joined to it as a sequence.
    advanceTime(nowMs);
    if (pending_.empty()) {
        if (byte == kEsc) {
            pending_.push_back(static_cast<char>(byte));
            pendingSinceMs_ = nowMs;
        } else {
            feedPlain(byte);
        }
        return;
    }
    pending_.push_back(static_cast<char>(byte));
    // Each byte restarts the timeout, so it limits the gap between bytes and not the length of the
    // whole sequence.
    pendingSinceMs_ = nowMs;
    Verdict verdict = classify(pending_);
    switch (verdict.shape) {
    case Shape::Incomplete:
        if (pending_.size() > kLongestSequence) pending_.clear();
        return;
    case Shape::Complete:
        pending_.clear();
        if (verdict.key) emit(verdict.key);
        return;
    case Shape::Broken:
        // The bytes before the unfitting one are settled, then that byte is fed again as a fresh
        // start. settlePending leaves pending_ empty, so the repeat goes no deeper. After ESC ESC
        // the first becomes the Esc key and the second waits in its turn.
        pending_.pop_back();
        settlePending();
        feed(byte, nowMs);
        return;
    }
}

void KeyDecoder::advanceTime(std::int64_t nowMs)
{
    if (!pending_.empty() && nowMs - pendingSinceMs_ >= kEscapeTimeoutMs) settlePending();
}

int KeyDecoder::msUntilSettled(std::int64_t nowMs) const
{
    if (pending_.empty()) return -1;
    std::int64_t left = pendingSinceMs_ + kEscapeTimeoutMs - nowMs;
    return left > 0 ? static_cast<int>(left) : 0;
}

int KeyDecoder::takeKey()
{
    if (keys_.empty()) return 0;
    int key = keys_.front();
    keys_.pop_front();
    return key;
}

void KeyDecoder::feedPlain(std::uint8_t byte)
{
    // A queued 0 would look to the caller of takeKey like an empty queue.
    if (byte == 0 || byte >= 0x80) return;
    if (byte == '\r' || byte == '\n')
        emit(key::kEnter);
    else if (byte == 0x7F)
        emit(key::kBackspace);
    else
        emit(byte);
}

// The pending bytes will get no continuation: ESC alone is the Esc key, ESC
// and one character is Alt with it (or Esc and the character), anything
// longer is a sequence cut short and is dropped.
void KeyDecoder::settlePending()
{
    std::string bytes;
    // Emptying pending_ first leaves the decoder ready for a new byte whichever branch follows,
    // including the silent drop of longer sequences.
    bytes.swap(pending_);
    if (bytes.size() == 1) {
        emit(key::kEscape);
    } else if (bytes.size() == 2) {
        // Only '[' and 'O' can wait here, as classify decides on other second bytes at once: ESC O
        // gives Alt-O, ESC [ gives Esc and then '['.
        std::uint8_t c = static_cast<std::uint8_t>(bytes[1]);
        if (int alt = altKey(c)) {
            emit(alt);
        } else {
            emit(key::kEscape);
            feedPlain(c);
        }
    }
}

void KeyDecoder::emit(int key) { keys_.push_back(key); }

}  // namespace quorvel::platform
