#pragma once
// An ordered catalogue of car or road-skin records. The records are assets that
// live for the whole app and keep their caches, so groups share them.
#include "framework/VaryGroup.h"
#include "market/SkinSetup.h"
#include <memory>

class CarVaryGroup : public CorvidGames::VaryGroup<std::shared_ptr<SkinSetup>> {};
