// The data floor names no room "sound", so the check refuses the folder.
#pragma once
