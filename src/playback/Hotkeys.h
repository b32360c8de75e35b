#pragma once

#include <QList>
#include <QString>

// The program's keyboard shortcuts as pure rules: the built-in channel
// table, the translation of a key notification into the platform's
// virtual-key code and key-flags word, and the hook's decision.
namespace mivona::hotkeys {

// Key-flags word bits.
inline constexpr quint32 AltHeld = 0x20000000u;  // bit 29
inline constexpr quint32 WasDown = 0x40000000u;  // bit 30: auto-repeat
inline constexpr quint32 Released = 0x80000000u; // bit 31

// Virtual-key codes used by the rules.
enum VirtualKey : int {
    VK_SPACE = 32,
    VK_CONTROL = 17,
    VK_MENU = 18, // Alt
    VK_SHIFT = 16,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_NUMPAD0 = 96, // .. VK_NUMPAD9 = 105
};

struct Channel {
    char key;       // upper-case letter or digit, as its character code
    QString scheme; // "mms" or "http"
    QString path;   // begins with "/"
    QString name;   // what the desktop's media panels call it
};

// The sixteen built-in live channels, in the order the keys are tested.
const QList<Channel> &channelTable();

// scheme + "://" + host + path, e.g. "mms://tv.example:8417/imbclivetv".
QString channelAddress(const Channel &channel, const QString &host);

// A key notification as Qt gives it.
struct KeyNotification {
    int qtKey;       // Qt::Key
    bool keypad;     // Qt::KeypadModifier was set
    bool altHeld;    // Qt::AltModifier was set
    bool autoRepeat; // QKeyEvent::isAutoRepeat()
    bool release;    // a key release (QEvent::KeyRelease)
    // QKeyEvent::nativeVirtualKey() and nativeScanCode(): on X the keysym
    // (which Shift changes: Shift + 1 is "exclam") and the key code (which
    // it does not). 0 where the platform gives none.
    quint32 nativeKey = 0;
    quint32 nativeCode = 0;
};

// The platform's virtual-key code of the key (0 for keys the rules never
// look at) and the key-flags word (bits 29, 30, 31 as above).
int virtualKey(int qtKey, bool keypad);
// The same for a whole notification: the digit keys of the main block keep
// their code whatever Shift does to the character, as letters do.
int virtualKey(const KeyNotification &n);
quint32 keyFlags(const KeyNotification &n);

// What the hook does with one notification.
struct Action {
    enum Kind {
        HandOn,      // pass the notification on unchanged
        Consume,     // swallow it, do nothing else
        PlayChannel, // play channelTable()[channel], then swallow
        WindowBlock, // move the windows by (dx, dy) twips after `command`, then swallow
        Resize,      // FormReSize(scale), then swallow
        FullScreen,  // the full-screen command, then swallow
    } kind = HandOn;
    int channel = -1;
    enum Command {
        None,
        HidePanel,
        ShowPanel,
        Mute,
        Unmute
    } command = None;
    int dx = 0;
    int dy = 0;
    float scale = 0;
};

// The decision, in the rules' order: the channel block (Ctrl + Alt, first
// press), the window block (Space held, no Alt), the size block (Ctrl
// held, no Alt), else hand on. `ctrlHeld` and `spaceHeld` are the key-held
// tests at the time of the notification.
Action decide(int virtualKey, quint32 flags, bool ctrlHeld, bool spaceHeld);

// The decision for a key notification as Qt gives it. On X11 a held key
// repeats as release + press pairs, both marked auto-repeat; the release of
// such a pair is swallowed when its press would be (Consume, nothing done)
// and handed on otherwise, so a held key acts once per repeat: one press,
// the repeats, one final release.
Action decide(const KeyNotification &n, bool ctrlHeld, bool spaceHeld);

} // namespace mivona::hotkeys
