// Everything of the ox engine layer that game code uses.
#pragma once

#include "ox/Action.h"
#include "ox/Application.h"
#include "ox/Audio.h"
#include "ox/Base.h"
#include "ox/Clock.h"
#include "ox/Director.h"
#include "ox/Event.h"
#include "ox/FileUtils.h"
#include "ox/Log.h"
#include "ox/MainThread.h"
#include "ox/Menu.h"
#include "ox/Node.h"
#include "ox/RenderTarget.h"
#include "ox/Settings.h"
#include "ox/Sprite.h"
