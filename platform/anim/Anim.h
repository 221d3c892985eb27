#pragma once
// The animation module in one include: skeletons and poses, clips, controllers and their content,
// the aim solver. Formats of the content files: README.md beside this file.

#include "platform/anim/AimSolver.h"
#include "platform/anim/AnimClip.h"
#include "platform/anim/AnimContent.h"
#include "platform/anim/AnimController.h"
#include "platform/anim/AnimControllerDef.h"
#include "platform/anim/AnimHash.h"
#include "platform/anim/AnimParameters.h"
#include "platform/anim/Skeleton.h"
