#include "components/PlayQueue.h"

#include <algorithm>

namespace mivona {

using namespace Qt::Literals::StringLiterals;

void PlayQueue::open(const QString &source, SourceOrigin origin)
{
    Item item{source, QString(), 0, origin != SourceOrigin::Service, origin == SourceOrigin::Member};
    m_items = {item};
    restart();
}

void PlayQueue::restart()
{
    m_index = 0;
    m_candidates.clear();
    m_candidate = 0;
    m_passesLeft = m_playCount;
    m_anyPlayed = false;
}

void PlayQueue::replay()
{
    const qsizetype index = atItem() ? m_index : 0;
    restart();
    m_index = index;
}

void PlayQueue::setPlayCount(int count)
{
    m_playCount = std::max(1, count);
    m_passesLeft = m_playCount;
}

void PlayQueue::setCandidates(const QStringList &candidates)
{
    m_candidates = candidates;
    m_candidate = 0;
}

QString PlayQueue::candidate() const
{
    return m_candidate < m_candidates.size() ? m_candidates.at(m_candidate) : QString();
}

bool PlayQueue::nextCandidate()
{
    if (m_candidate < m_candidates.size())
        ++m_candidate;
    return m_candidate < m_candidates.size();
}

void PlayQueue::expand(const QList<Item> &entries)
{
    if (!atItem())
        return;
    m_items.removeAt(m_index);
    // One insertion of the whole run: a list of thousands of entries costs
    // one move of the items after it, not one per entry.
    QList<Item> merged;
    merged.reserve(m_items.size() + entries.size());
    merged.append(m_items.mid(0, m_index));
    merged.append(entries);
    merged.append(m_items.mid(m_index));
    m_items = std::move(merged);
    m_candidates.clear();
    m_candidate = 0;
}

PlayQueue::Next PlayQueue::advance()
{
    m_candidates.clear();
    m_candidate = 0;
    if (atItem())
        ++m_index;
    if (m_index < m_items.size())
        return Next::Item;
    // A pass over the whole list is over.
    if (m_anyPlayed && --m_passesLeft > 0 && !m_items.isEmpty()) {
        m_index = 0;
        return Next::Item;
    }
    const bool played = m_anyPlayed;
    restart();
    return played ? Next::Finished : Next::Failed;
}

QStringList rolloverCandidates(const QString &source)
{
    if (source.startsWith(u"mms://", Qt::CaseInsensitive)) {
        const QString rest = source.mid(3);
        return {u"mmsh"_s + rest, u"mmst"_s + rest, u"http"_s + rest};
    }
    return {source};
}

} // namespace mivona
