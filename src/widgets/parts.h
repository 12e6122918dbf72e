#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <QObject>
#include <QString>
#include <utility>

namespace rpx {

// Gives each control its member's name as object name, the name the tests and assistive tools
// find it by (a window's controls are its own).
inline void NameParts(std::initializer_list<std::pair<QObject*, const char*>> parts)
{
    for (const auto& [part, name] : parts) {
        if (part)
            part->setObjectName(QLatin1String(name));
    }
}

// An array of controls: each by the array's name and its index ("portOptions0").
template <class T, std::size_t N> void NameParts(const std::array<T*, N>& parts, const char* name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (parts[i])
            parts[i]->setObjectName(QLatin1String(name) + QString::number(i));
    }
}

} // namespace rpx
