#pragma once

#include <QHash>
#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace base {

// A cache that keeps at most `maxCount` entries costing at most `maxBytes`
// together (each entry's cost as its caller states it); the entries used
// longest ago go first. The newest entry always stays, however large, so a
// caller can use what it just put in.
//
// Nothing is released behind the caller's back: an insertion hands back the
// entries it pushed out, for the caller to free (a statement to finalize, a
// server-side name to release). A pointer from find() is valid until the next
// insert(), take() or takeAll().
template <typename Key, typename Value> class BoundedCache
{
public:
    using Entry = std::pair<Key, Value>;

    BoundedCache(qsizetype maxCount, qsizetype maxBytes)
        : m_maxCount(maxCount), m_maxBytes(maxBytes)
    {}
    BoundedCache(const BoundedCache &) = delete;
    BoundedCache &operator=(const BoundedCache &) = delete;

    // The value under `key`, now the most recently used; nullptr when absent.
    Value *find(const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, *it);
        return &(*it)->value;
    }

    // Keeps `value` under `key` (which must be absent) as the most recently
    // used, and returns the entries pushed out to make room, oldest first.
    std::vector<Entry> insert(const Key &key, Value value, qsizetype bytes)
    {
        m_order.push_front(Node{key, std::move(value), bytes});
        m_index.insert(key, m_order.begin());
        m_bytes += bytes;
        std::vector<Entry> evicted;
        while (m_order.size() > 1 &&
               (qsizetype(m_order.size()) > m_maxCount || m_bytes > m_maxBytes)) {
            Node &oldest = m_order.back();
            m_bytes -= oldest.bytes;
            m_index.remove(oldest.key);
            evicted.emplace_back(std::move(oldest.key), std::move(oldest.value));
            m_order.pop_back();
        }
        return evicted;
    }

    // Removes the entry under `key` and hands its value back.
    std::optional<Value> take(const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return std::nullopt;
        const auto node = *it;
        m_index.erase(it);
        m_bytes -= node->bytes;
        std::optional<Value> value(std::move(node->value));
        m_order.erase(node);
        return value;
    }

    // Empties the cache and hands every entry back, oldest first.
    std::vector<Entry> takeAll()
    {
        std::vector<Entry> all;
        all.reserve(m_order.size());
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
            all.emplace_back(std::move(it->key), std::move(it->value));
        m_order.clear();
        m_index.clear();
        m_bytes = 0;
        return all;
    }

    qsizetype count() const { return qsizetype(m_order.size()); }
    qsizetype bytes() const { return m_bytes; }

private:
    struct Node
    {
        Key key;
        Value value;
        qsizetype bytes;
    };

    qsizetype m_maxCount;
    qsizetype m_maxBytes;
    qsizetype m_bytes = 0;
    std::list<Node> m_order; // the most recently used first
    QHash<Key, typename std::list<Node>::iterator> m_index;
};

} // namespace base
