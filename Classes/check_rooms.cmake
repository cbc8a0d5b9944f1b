# cmake -DZV_CLASSES=<Classes folder> -P check_rooms.cmake
# Fails when a subsystem's file includes a header of another subsystem or of Classes/App, or
# when the floor (Views, Common, Model) includes one of a room above it: by the header's name
# (which the include paths already refuse) or by a path ("../Mine/X.h", "Mine/X.h"), which they
# would not. `__has_include` counts as an include.
set(subsystems Account People Appointments Mine Wallet Share More)
set(floor Views Common Model)
set(rooms ${subsystems} App)

# Which room each header of a room lives in.
foreach(room ${rooms})
  file(GLOB headers RELATIVE ${ZV_CLASSES}/${room} ${ZV_CLASSES}/${room}/*.h)
  foreach(h ${headers})
    set(owner_${h} ${room})
  endforeach()
endforeach()

set(found "")
foreach(room ${subsystems} ${floor})
  file(GLOB files ${ZV_CLASSES}/${room}/*.cpp ${ZV_CLASSES}/${room}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "(#[ \t]*include|__has_include)[ \t]*[(]?[ \t]*[\"<]")
    foreach(line ${lines})
      if(NOT line MATCHES "(#[ \t]*include|__has_include)[ \t]*[(]?[ \t]*[\"<]([^\">]+)[\">]")
        continue()
      endif()
      set(path ${CMAKE_MATCH_2})
      get_filename_component(name ${path} NAME)
      set(target "")
      # A path through another room's folder.
      foreach(other ${rooms})
        if(NOT other STREQUAL room AND path MATCHES "(^|/)${other}/")
          set(target ${other})
        endif()
      endforeach()
      # A header that only another room has.
      if(target STREQUAL "" AND DEFINED owner_${name} AND NOT owner_${name} STREQUAL room
         AND NOT EXISTS ${ZV_CLASSES}/${room}/${name})
        set(target ${owner_${name}})
      endif()
      if(NOT target STREQUAL "")
        file(RELATIVE_PATH rel ${ZV_CLASSES} ${file})
        string(APPEND found "  ${rel} -> ${target}/${name}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(NOT found STREQUAL "")
  message(FATAL_ERROR "Includes across rooms (reach another subsystem through ZVNavigator):\n${found}")
endif()
