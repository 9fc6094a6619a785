// The property classes of both catalogues.
#pragma once
