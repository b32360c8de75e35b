#include "jukebox/Stir.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace mivona::jukebox;

// The position drawn: the third and fourth characters of the shortest
// decimal form, read as a number and rounded, halves to even.
TEST(DrawnPosition, FromTheTextFormOfTheScaledNumber)
{
    struct Case {
        float scaled;
        int r;
    } cases[] = {
        {705.5475f, 5},             // "705.5475": "5." — the units digit from 100 on
        {100.0f, 0},                // "100": "0"
        {999.9f, 9},                // "999.9": "9."
        {123.0f, 3},                // "123": "3"
        {45.6f, 1},                 // "45.6": ".6" rounds up
        {45.5f, 0},                 // ".5" rounds to the even 0
        {45.4f, 0},     {10.0f, 0}, // "10": nothing after
        {3.1416f, 14},              // "3.1416": "14", the first two decimals below 10
        {3.0f, 0},                  // "3"
        {3.5f, 5},                  // "3.5": "5"
        {0.25f, 25},                // "0.25": "25"
        {0.0f, 0},      {9.99f, 99},
    };
    for (const Case &c : cases)
        EXPECT_EQ(drawnPosition(c.scaled), c.r) << c.scaled;
}

namespace {
QList<Entry> list(int n)
{
    QList<Entry> entries;
    for (int i = 1; i <= n; ++i)
        entries.append({QStringLiteral("k%1").arg(i), QStringLiteral("t%1").arg(i)});
    return entries;
}
} // namespace

// Each draw in range moves that entry to the end, as many draws as entries;
// draws out of range move nothing.
TEST(Stirred, MovesTheDrawnEntriesToTheEnd)
{
    // 705.5 gives 5, 3.1416 gives 14 (out of range for 5), 2.1 gives 10...
    const float draws[] = {0.0020f, 0.9995f, 0.0031416f, 0.1234f, 0.5555f};
    int next = 0;
    const QList<Entry> out = stirred(list(5), [&] { return draws[next++]; });
    EXPECT_EQ(next, 5);
    // 0.002 × 1000 = 2 → "2" → 0: nothing; 999.5 → "9." → 9: out of range;
    // 3.1416 → 14: out; 123.4 → "3." → 3: t3 to the end; 555.5 → "5." → 5:
    // the fifth (now t3) to the end again.
    QStringList keys;
    for (const Entry &e : out)
        keys.append(e.key);
    EXPECT_EQ(keys.join(u' '), QStringLiteral("k1 k2 k4 k5 k3"));

    // One entry stays as it is, whatever is drawn.
    EXPECT_EQ(stirred(list(1), [] { return 0.0011f; }), list(1));
    EXPECT_TRUE(stirred({}, [] { return 0.5f; }).isEmpty());
}

// Drawn from a uniform generator, the moved entries come mostly from the
// first nine positions.
TEST(Stirred, MovesComeMostlyFromTheFirstNine)
{
    QRandomGenerator random(7);
    int low = 0, high = 0;
    for (int round = 0; round < 2000; ++round) {
        const int r = drawnPosition(static_cast<float>(random.generateDouble()) * 1000.0f);
        if (r >= 1 && r <= 9)
            ++low;
        else if (r >= 10)
            ++high;
    }
    EXPECT_GT(low, 10 * high);
    EXPECT_GT(high, 0); // u × 1000 below 10 gives two decimals
}
