#pragma once

#include <QMutex>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace sd {

// Whether a connection that is let go is kept for the next statement with
// the same connection string (on unless a setting turns it off).
void setConnectionPooling(bool on);
bool connectionPooling();

// Opened connections of one back end that nobody uses, by key (the
// connection string or the file). Every statement still asks for its own
// connection and lets it go; the pool only spares opening it again. Safe
// from several threads: an item is used by one connection at a time.
template <typename T>
class IdlePool
{
public:
    static constexpr std::size_t MaxIdlePerKey = 4;

    // An idle item for `key`, or null when there is none.
    std::unique_ptr<T> take(const QString &key)
    {
        const QMutexLocker lock(&m_mutex);
        auto it = m_idle.find(key);
        if (it == m_idle.end() || it->second.empty())
            return nullptr;
        std::unique_ptr<T> item = std::move(it->second.back());
        it->second.pop_back();
        return item;
    }
    // Keeps `item` for `key`; it is dropped when enough are kept already.
    void put(const QString &key, std::unique_ptr<T> item)
    {
        const QMutexLocker lock(&m_mutex);
        std::vector<std::unique_ptr<T>> &items = m_idle[key];
        if (items.size() < MaxIdlePerKey)
            items.push_back(std::move(item));
    }
    void clear()
    {
        std::map<QString, std::vector<std::unique_ptr<T>>> dropped;
        {
            const QMutexLocker lock(&m_mutex);
            dropped.swap(m_idle);
        }
    }

private:
    QMutex m_mutex;
    std::map<QString, std::vector<std::unique_ptr<T>>> m_idle;
};

} // namespace sd
