#include "ZVAboutViewController.h"
