// The property classes of both catalogues.
#pragma once

#include "properties/comm/choice_classes.h"
#include "properties/comm/ip_address_property.h"
#include "properties/comm/ip_port_property.h"
#include "properties/comm/item_name_property.h"
#include "properties/comm/mac_address_property.h"
#include "properties/comm/port_name_property.h"
#include "properties/comm/range_classes.h"
#include "properties/comm/text_classes.h"
#include "properties/timing/duration_classes.h"
#include "properties/timing/master_access_path.h"
#include "properties/timing/redundancy_switches.h"
#include "properties/timing/redundancy_type.h"
#include "properties/timing/switch_classes.h"
