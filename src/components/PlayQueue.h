#pragma once

#include "components/SourceOrigin.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mivona {

// The play list of one player: the items of the source opened, with the
// entries of the playlists found in it put in place, each item's addresses
// to try in turn, and the passes of the play count. It decides only what
// comes next; the player does the trying. No I/O, no recursion: a list of
// any length is walked by its caller's loop.
class PlayQueue {
public:
    struct Item {
        QString source;                // as given or as the playlist wrote it
        QString title;                 // the playlist entry's title, "" when none
        int depth = 0;                 // how many playlists deep it was found
        bool fromLocalList = true;     // it may name a local file
        bool entriesMayBeLocal = true; // a local playlist found here may name local files
    };

    // Nested playlists are followed this deep, no further.
    static constexpr int MaxDepth = 4;

    // A new source: one item, the passes anew, nothing played yet. What
    // it, and the playlists found in it, may name follows `origin`.
    void open(const QString &source, SourceOrigin origin = SourceOrigin::Service);
    // From the first item again, with all passes.
    void restart();
    // The current item again (the first after the end), with all passes:
    // Play after Stop.
    void replay();
    void setPlayCount(int count);
    int playCount() const { return m_playCount; }

    bool isEmpty() const { return m_items.isEmpty(); }
    bool atItem() const { return m_index < m_items.size(); }
    const Item &item() const { return m_items.at(m_index); }
    qsizetype index() const { return m_index; }
    qsizetype size() const { return m_items.size(); }

    // The addresses of the current item, set when it is started.
    void setCandidates(const QStringList &candidates);
    const QStringList &candidates() const { return m_candidates; }
    // The address being tried, "" when the item has none left.
    QString candidate() const;
    int candidateIndex() const { return m_candidate; }
    // Moves to the item's next address; false when there is none.
    bool nextCandidate();
    // Drops the addresses after the current one that `drop` says no to.
    template <typename Pred>
    void dropLaterCandidates(Pred drop)
    {
        for (qsizetype i = m_candidates.size() - 1; i > m_candidate; --i)
            if (drop(m_candidates.at(i)))
                m_candidates.removeAt(i);
    }

    // The current item was a playlist: its entries take its place (an
    // empty list just removes it). The entries are `depth` + 1 deep.
    void expand(const QList<Item> &entries);

    // Something of the current item plays.
    void markPlayed() { m_anyPlayed = true; }
    bool anyPlayed() const { return m_anyPlayed; }

    enum class Next {
        Item,     // the next item (or the first, for a new pass) is current
        Finished, // the last pass is over: stopped, ready to play again
        Failed,   // the list ended without anything played
    };
    // The current item has ended, played or not.
    Next advance();

private:
    QList<Item> m_items;
    qsizetype m_index = 0;
    QStringList m_candidates;
    int m_candidate = 0;
    int m_playCount = 1;
    int m_passesLeft = 1;
    bool m_anyPlayed = false;
};

// The addresses to try, in order, for one source: an "mms://" address rolls
// over to "mmsh://", "mmst://" and then "http://" on the same host and path;
// any other address is tried as it is.
QStringList rolloverCandidates(const QString &source);

} // namespace mivona
