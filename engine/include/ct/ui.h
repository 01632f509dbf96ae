#pragma once

#include "ct/ui/button.h"
#include "ct/ui/char_map_label.h"
#include "ct/ui/image_view.h"
#include "ct/ui/loading_bar.h"
#include "ct/ui/page_view.h"
#include "ct/ui/panel.h"
#include "ct/ui/text.h"
#include "ct/ui/widget.h"
