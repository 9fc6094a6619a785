// The one fake host of the tests.
#pragma once
