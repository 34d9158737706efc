#pragma once
#include "data/reader.h"
