#pragma once

#include "engine/ui/button.h"
#include "engine/ui/char_map_label.h"
#include "engine/ui/image_view.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/page_view.h"
#include "engine/ui/panel.h"
#include "engine/ui/text.h"
#include "engine/ui/widget.h"
