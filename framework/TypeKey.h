#pragma once
// Pool keys and log names come from a component's type: the namespace path and
// class name joined with points ("CorvidGames.RubyFlow.Ruby", "DirectRoad").
#include "engine/core/Component.h"
#include <string>
#include <typeinfo>

namespace CorvidGames {

std::string DemangledName(const std::type_info& t);
// "A::B::C" -> "A.B.C".
std::string QualifiedTypeName(const std::type_info& t);
// The class name alone: "A::B::C" -> "C".
std::string ShortTypeName(const std::type_info& t);

template <class T> const std::string& QualifiedTypeNameOf() {
    static const std::string name = QualifiedTypeName(typeid(T));
    return name;
}
template <class T> const std::string& ShortTypeNameOf() {
    static const std::string name = ShortTypeName(typeid(T));
    return name;
}

} // namespace CorvidGames
