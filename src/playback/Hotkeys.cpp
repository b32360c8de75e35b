#include "playback/Hotkeys.h"

#include <Qt>

namespace mivona::hotkeys {

const QList<Channel> &channelTable()
{
    // The order matters: keys are tested top to bottom and the row's index
    // is what a play request refers to. Channels the addresses do not name
    // are called after their key.
    static const QList<Channel> table = {
        {'M', QStringLiteral("mms"), QStringLiteral("/imbclivetv"), QStringLiteral("MBC TV")},
        {'I', QStringLiteral("mms"), QStringLiteral("/park"), QStringLiteral("채널 I")},
        {'S', QStringLiteral("mms"), QStringLiteral("/tv"), QStringLiteral("SBS TV")},
        {'1', QStringLiteral("http"), QStringLiteral("/onair/H_1TV.asx"), QStringLiteral("KBS 1TV")},
        {'2', QStringLiteral("http"), QStringLiteral("/onair/H_2TV.asx"), QStringLiteral("KBS 2TV")},
        {'E', QStringLiteral("mms"), QStringLiteral("/ebssat1_300k"), QStringLiteral("EBS 위성 1")},
        {'P', QStringLiteral("mms"), QStringLiteral("/psbraktv"), QStringLiteral("채널 P")},
        {'T', QStringLiteral("mms"), QStringLiteral("/tbctv"), QStringLiteral("TBC TV")},
        {'3', QStringLiteral("mms"), QStringLiteral("/sbs_soccer"), QStringLiteral("SBS 축구")},
        {'4', QStringLiteral("mms"), QStringLiteral("/golf"), QStringLiteral("SBS 골프")},
        {'5', QStringLiteral("mms"), QStringLiteral("/sbs_sports"), QStringLiteral("SBS 스포츠")},
        {'6', QStringLiteral("mms"), QStringLiteral("/catv"), QStringLiteral("채널 6")},
        {'7', QStringLiteral("mms"), QStringLiteral("/kmtv"), QStringLiteral("KMTV")},
        {'8', QStringLiteral("mms"), QStringLiteral("/mbnlive"), QStringLiteral("MBN")},
        {'9', QStringLiteral("mms"), QStringLiteral("/mbnslive"), QStringLiteral("MBN 2")},
        {'Y', QStringLiteral("mms"), QStringLiteral("/YTNLIVE1"), QStringLiteral("YTN")},
    };
    return table;
}

QString channelAddress(const Channel &channel, const QString &host)
{
    return channel.scheme + QStringLiteral("://") + host + channel.path;
}

int virtualKey(int qtKey, bool keypad)
{
    // Qt's codes of letters and digits are their upper-case character
    // codes, which is what the platform's virtual keys are too.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    default:
        return 0;
    }
}

int virtualKey(const KeyNotification &n)
{
    // Qt's key is the character the key gives, so Shift + 1 arrives as "!".
    // The platform's virtual key names the key itself: its unshifted digit.
    if (!n.keypad) {
        // The digits' keysyms are their characters.
        if (n.nativeKey >= '0' && n.nativeKey <= '9')
            return static_cast<int>(n.nativeKey);
        // X key codes 10 to 19 are the main block's 1 to 9 and 0, on every
        // layout (the keypad's have codes of their own).
        if (n.nativeCode >= 10 && n.nativeCode <= 18)
            return static_cast<int>('1' + (n.nativeCode - 10));
        if (n.nativeCode == 19)
            return '0';
    }
    return virtualKey(n.qtKey, n.keypad);
}

quint32 keyFlags(const KeyNotification &n)
{
    quint32 flags = n.altHeld ? AltHeld : 0u;
    // A release always follows a key that was down. The release half of a
    // repeat pair leaves the key down, so it carries the repeat's flags.
    if (n.autoRepeat || n.release)
        flags |= WasDown;
    if (n.release && !n.autoRepeat)
        flags |= Released;
    return flags;
}

Action decide(int virtualKey, quint32 flags, bool ctrlHeld, bool spaceHeld)
{
    Action action;
    const bool alt = (flags & AltHeld) != 0;

    if (ctrlHeld && alt && (flags & (WasDown | Released)) == 0) {
        action.kind = Action::Consume;
        const QList<Channel> &table = channelTable();
        for (qsizetype i = 0; i < table.size(); ++i) {
            if (table.at(i).key == virtualKey) {
                action.kind = Action::PlayChannel;
                action.channel = static_cast<int>(i);
                break;
            }
        }
        return action;
    }

    if (spaceHeld && !alt) {
        // Every key while Space is held is swallowed; the windows are moved
        // (by nothing, for most keys) whatever the key.
        action.kind = Action::WindowBlock;
        switch (virtualKey) {
        case VK_RIGHT:
            action.dx = 100;
            break;
        case VK_LEFT:
            action.dx = -100;
            break;
        case VK_UP:
            action.dy = -100;
            break;
        case VK_DOWN:
            action.dy = 100;
            break;
        case 'H':
            action.command = Action::HidePanel;
            break;
        case 'R':
            action.command = Action::ShowPanel;
            break;
        case 'M':
            action.command = Action::Mute;
            break;
        case 'S':
            action.command = Action::Unmute;
            break;
        default:
            break;
        }
        return action;
    }

    if (ctrlHeld && !alt) {
        static constexpr float scales[] = {1.0f, 1.3f, 1.6f, 1.9f, 2.1f, 2.4f};
        if (virtualKey >= '1' && virtualKey <= '6') {
            action.kind = Action::Resize;
            action.scale = scales[virtualKey - '1'];
        } else if (virtualKey == '7') {
            action.kind = Action::FullScreen;
        } else {
            // Every other Ctrl shortcut is swallowed too.
            action.kind = Action::Consume;
        }
        return action;
    }

    return action;
}

Action decide(const KeyNotification &n, bool ctrlHeld, bool spaceHeld)
{
    Action action = decide(virtualKey(n), keyFlags(n), ctrlHeld, spaceHeld);
    // The X11 release that comes with each auto-repeat press has no
    // counterpart on the platform the rules were written for: a held key
    // there gives one press, repeats and one release. Acting on it would do
    // every repeat twice, so it only shares the fate of its press: swallowed
    // or handed on alike, with nothing done.
    if (n.release && n.autoRepeat && action.kind != Action::HandOn)
        action = Action{Action::Consume};
    return action;
}

} // namespace mivona::hotkeys
