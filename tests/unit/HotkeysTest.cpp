#include "Printers.h"
#include "playback/Hotkeys.h"

#include <Qt>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace mivona::hotkeys {
void PrintTo(const Action &a, std::ostream *os)
{
    static const char *const kinds[] = {"HandOn", "Consume", "PlayChannel", "WindowBlock", "Resize", "FullScreen"};
    static const char *const commands[] = {"None", "HidePanel", "ShowPanel", "Mute", "Unmute"};
    *os << kinds[a.kind] << "{channel " << a.channel << ", " << commands[a.command] << ", dx " << a.dx << ", dy "
        << a.dy << ", scale " << a.scale << "}";
}
bool operator==(const Action &a, const Action &b)
{
    return a.kind == b.kind && a.channel == b.channel && a.command == b.command && a.dx == b.dx && a.dy == b.dy
        && a.scale == b.scale;
}
} // namespace mivona::hotkeys

using namespace mivona::hotkeys;

namespace {

Action handOn() { return {}; }
Action consume() { return {Action::Consume}; }
Action play(int channel) { return {Action::PlayChannel, channel}; }
Action window(int dx, int dy, Action::Command command = Action::None)
{
    return {Action::WindowBlock, -1, command, dx, dy};
}
Action resize(float scale) { return {Action::Resize, -1, Action::None, 0, 0, scale}; }
Action fullScreen() { return {Action::FullScreen}; }

constexpr quint32 Press = 0;
constexpr quint32 Repeat = WasDown;
constexpr quint32 Release = WasDown | Released;
constexpr int Numpad1 = VK_NUMPAD0 + 1;

} // namespace

// The three blocks in their order, with the flag bits each block looks at
// and the ones it ignores.
TEST(Hotkeys, Decision)
{
    struct Case {
        const char *what;
        int key;
        quint32 flags;
        bool ctrl;
        bool space;
        Action expected;
    } cases[] = {
        // Channel block: only the first press under Ctrl + Alt tunes.
        {"Ctrl+Alt+M press", 'M', AltHeld | Press, true, false, play(0)},
        {"Ctrl+Alt+M repeat is handed on", 'M', AltHeld | Repeat, true, false, handOn()},
        {"Ctrl+Alt+M release is handed on", 'M', AltHeld | Release, true, false, handOn()},
        {"Ctrl+Alt+2 is the fifth row", '2', AltHeld, true, false, play(4)},
        {"Ctrl+Alt+Y is the last row", 'Y', AltHeld, true, false, play(15)},
        {"Ctrl+Alt+Q consumed", 'Q', AltHeld, true, false, consume()},
        {"Ctrl+Alt+Right consumed", VK_RIGHT, AltHeld, true, false, consume()},
        {"Ctrl+Alt+numpad 1 selects no channel", Numpad1, AltHeld, true, false, consume()},
        {"Ctrl+Alt+unmapped key consumed", 0, AltHeld, true, false, consume()},
        {"Alt's own press under Ctrl consumed", VK_MENU, AltHeld, true, false, consume()},
        {"channel block comes before Space", 'M', AltHeld, true, true, play(0)},
        {"Ctrl+Alt+M repeat with Space held", 'M', AltHeld | Repeat, true, true, handOn()},
        // Window block: Space held, no Alt; press, repeat and release alike.
        {"Space+Right press", VK_RIGHT, Press, false, true, window(100, 0)},
        {"Space+Right repeat", VK_RIGHT, Repeat, false, true, window(100, 0)},
        {"Space+Right release", VK_RIGHT, Release, false, true, window(100, 0)},
        {"Space+Left", VK_LEFT, Press, false, true, window(-100, 0)},
        {"Space+Up", VK_UP, Press, false, true, window(0, -100)},
        {"Space+Down", VK_DOWN, Release, false, true, window(0, 100)},
        {"Space+H hides the panel", 'H', Press, false, true, window(0, 0, Action::HidePanel)},
        {"Space+R shows the panel", 'R', Press, false, true, window(0, 0, Action::ShowPanel)},
        {"Space+M mutes", 'M', Press, false, true, window(0, 0, Action::Mute)},
        {"Space+S unmutes", 'S', Press, false, true, window(0, 0, Action::Unmute)},
        {"Space's own repeat swallowed", VK_SPACE, Repeat, false, true, window(0, 0)},
        {"Space+other key swallowed", 'Q', Press, false, true, window(0, 0)},
        {"Space+numpad 1 swallowed", Numpad1, Press, false, true, window(0, 0)},
        {"window block comes before Ctrl", '1', Press, true, true, window(0, 0)},
        {"Space+Alt+Right handed on", VK_RIGHT, AltHeld, false, true, handOn()},
        // Size block: Ctrl held, no Alt; every key swallowed.
        {"Ctrl+1 press", '1', Press, true, false, resize(1.0f)},
        {"Ctrl+1 release", '1', Release, true, false, resize(1.0f)},
        {"Ctrl+2", '2', Repeat, true, false, resize(1.3f)},
        {"Ctrl+3", '3', Press, true, false, resize(1.6f)},
        {"Ctrl+4", '4', Press, true, false, resize(1.9f)},
        {"Ctrl+5", '5', Press, true, false, resize(2.1f)},
        {"Ctrl+6", '6', Press, true, false, resize(2.4f)},
        {"Ctrl+7 full screen", '7', Press, true, false, fullScreen()},
        {"Ctrl+8 consumed", '8', Press, true, false, consume()},
        {"Ctrl+0 consumed", '0', Press, true, false, consume()},
        {"Ctrl+C consumed", 'C', Press, true, false, consume()},
        {"Ctrl+V consumed", 'V', Press, true, false, consume()},
        {"Ctrl+numpad 1 is no size", Numpad1, Press, true, false, consume()},
        {"Ctrl's own press consumed", VK_CONTROL, Press, true, false, consume()},
        // Nothing held that the rules look at.
        {"plain M", 'M', Press, false, false, handOn()},
        {"plain Right", VK_RIGHT, Release, false, false, handOn()},
        {"plain Space press", VK_SPACE, Press, false, false, handOn()},
        {"Alt+M without Ctrl", 'M', AltHeld, false, false, handOn()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decide(c.key, c.flags, c.ctrl, c.space), c.expected) << c.what;
}

// Every row answers to its own key under Ctrl + Alt, in the table's order,
// and the table holds exactly these keys.
TEST(Hotkeys, EveryRowByItsKey)
{
    const char keys[] = "MIS12EPT3456789Y";
    ASSERT_EQ(channelTable().size(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(channelTable().at(i).key, keys[i]) << i;
        EXPECT_EQ(decide(keys[i], AltHeld, true, false), play(i)) << keys[i];
    }
}

// Schemes and paths exactly as the service's broadcasters publish them.
TEST(Hotkeys, ChannelAddresses)
{
    const QString host = QStringLiteral("tv.example:8417");
    const char *const expected[] = {
        "mms://tv.example:8417/imbclivetv",
        "mms://tv.example:8417/park",
        "mms://tv.example:8417/tv",
        "http://tv.example:8417/onair/H_1TV.asx",
        "http://tv.example:8417/onair/H_2TV.asx",
        "mms://tv.example:8417/ebssat1_300k",
        "mms://tv.example:8417/psbraktv",
        "mms://tv.example:8417/tbctv",
        "mms://tv.example:8417/sbs_soccer",
        "mms://tv.example:8417/golf",
        "mms://tv.example:8417/sbs_sports",
        "mms://tv.example:8417/catv",
        "mms://tv.example:8417/kmtv",
        "mms://tv.example:8417/mbnlive",
        "mms://tv.example:8417/mbnslive",
        "mms://tv.example:8417/YTNLIVE1",
    };
    ASSERT_EQ(channelTable().size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(channelAddress(channelTable().at(i), host), QString::fromLatin1(expected[i])) << i;
}

// Qt's key codes to the platform's: letters and digits as their characters,
// the keypad's digits apart, keys the rules never look at as 0.
TEST(Hotkeys, VirtualKeys)
{
    struct Case {
        int qtKey;
        bool keypad;
        int vk;
    } cases[] = {
        {Qt::Key_A, false, 65},      {Qt::Key_M, false, 77},       {Qt::Key_Z, false, 90},
        {Qt::Key_0, false, 48},      {Qt::Key_1, false, 49},       {Qt::Key_9, false, 57},
        {Qt::Key_0, true, 96},       {Qt::Key_1, true, 97},        {Qt::Key_9, true, 105},
        {Qt::Key_Left, false, 37},   {Qt::Key_Up, false, 38},      {Qt::Key_Right, false, 39},
        {Qt::Key_Down, false, 40},   {Qt::Key_Left, true, 37},     {Qt::Key_Down, true, 40},
        {Qt::Key_Space, false, 32},  {Qt::Key_Control, false, 17}, {Qt::Key_Alt, false, 18},
        {Qt::Key_Shift, false, 16},  {Qt::Key_Return, false, 13},  {Qt::Key_Enter, true, 13},
        {Qt::Key_Escape, false, 27}, {Qt::Key_Tab, false, 9},      {Qt::Key_Backspace, false, 8},
        {Qt::Key_F1, false, 112},    {Qt::Key_F12, false, 123},    {Qt::Key_F13, false, 0},
        {Qt::Key_Home, false, 0},    {Qt::Key_Plus, true, 0},      {Qt::Key_Hangul, false, 0},
        {Qt::Key_Exclam, false, 0},  {Qt::Key_unknown, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(virtualKey(c.qtKey, c.keypad), c.vk) << std::hex << c.qtKey << " keypad " << c.keypad;
}

// Notifications as X gives them (keysym, key code): Shift changes the
// keysym of a digit but not its key, so the digit stays; the keypad's
// digits, with Num Lock or without, stay apart from the main block's.
TEST(Hotkeys, VirtualKeysOfXNotifications)
{
    struct Case {
        const char *what;
        int qtKey;
        bool keypad;
        quint32 keysym, keycode;
        int vk;
    } cases[] = {
        {"1", Qt::Key_1, false, 0x31, 10, '1'},
        {"Shift+1", Qt::Key_Exclam, false, 0x21, 10, '1'},
        {"Shift+4", Qt::Key_Dollar, false, 0x24, 13, '4'},
        {"Shift+7", Qt::Key_Ampersand, false, 0x26, 16, '7'},
        {"Shift+9", Qt::Key_ParenLeft, false, 0x28, 18, '9'},
        {"Shift+0", Qt::Key_ParenRight, false, 0x29, 19, '0'},
        {"Shift+M", Qt::Key_M, false, 0x4d, 58, 'M'},
        {"Shift+/", Qt::Key_Question, false, 0x3f, 61, 0},
        {"keypad 1", Qt::Key_1, true, 0xffb1, 87, VK_NUMPAD0 + 1},
        {"keypad 1 without Num Lock", Qt::Key_End, true, 0xff9c, 87, 0},
        {"no native key", Qt::Key_Exclam, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        KeyNotification n{c.qtKey, c.keypad, false, false, false, c.keysym, c.keycode};
        EXPECT_EQ(virtualKey(n), c.vk) << c.what;
    }
}

// The key-flags word as the platform gives it: a release always has the
// "was down" bit; the release half of an X11 repeat pair keeps the key down.
TEST(Hotkeys, KeyFlags)
{
    struct Case {
        const char *what;
        bool alt;
        bool autoRepeat;
        bool release;
        quint32 flags;
    } cases[] = {
        {"press", false, false, false, 0u},
        {"repeat press", false, true, false, WasDown},
        {"release", false, false, true, WasDown | Released},
        {"repeat pair's release", false, true, true, WasDown},
        {"Alt press", true, false, false, AltHeld},
        {"Alt repeat", true, true, false, AltHeld | WasDown},
        {"Alt release", true, false, true, AltHeld | WasDown | Released},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyFlags({Qt::Key_M, false, c.alt, c.autoRepeat, c.release}), c.flags) << c.what;
}

namespace {

struct Held {
    int moves = 0, plays = 0, resizes = 0, swallowed = 0, notifications = 0;
};

// A key held through two repeats, as Qt delivers it on X11 (each repeat a
// release + press pair) or with detectable auto-repeat (presses only).
Held holdKey(int qtKey, bool alt, bool ctrl, bool space, bool pairedRepeats)
{
    std::vector<KeyNotification> sequence = {{qtKey, false, alt, false, false}};
    for (int i = 0; i < 2; ++i) {
        if (pairedRepeats)
            sequence.push_back({qtKey, false, alt, true, true});
        sequence.push_back({qtKey, false, alt, true, false});
    }
    sequence.push_back({qtKey, false, alt, false, true});

    Held held;
    for (const KeyNotification &n : sequence) {
        const Action a = decide(n, ctrl, space);
        ++held.notifications;
        held.swallowed += a.kind != Action::HandOn;
        held.moves += a.kind == Action::WindowBlock && a.dx == 100;
        held.plays += a.kind == Action::PlayChannel;
        held.resizes += a.kind == Action::Resize;
    }
    return held;
}

} // namespace

// A held key acts as often as on the platform the rules come from (press,
// each repeat, release) whichever way Qt reports the repeats, and the extra
// X11 releases are swallowed or handed on with their presses.
TEST(Hotkeys, HeldKeysActOncePerRepeat)
{
    for (bool paired : {true, false}) {
        const Held right = holdKey(Qt::Key_Right, false, false, true, paired);
        EXPECT_EQ(right.moves, 4) << paired;
        EXPECT_EQ(right.swallowed, right.notifications) << paired;

        const Held size = holdKey(Qt::Key_1, false, true, false, paired);
        EXPECT_EQ(size.resizes, 4) << paired;
        EXPECT_EQ(size.swallowed, size.notifications) << paired;

        const Held channel = holdKey(Qt::Key_M, true, true, false, paired);
        EXPECT_EQ(channel.plays, 1) << paired;
        EXPECT_EQ(channel.swallowed, 1) << paired;
    }
}
