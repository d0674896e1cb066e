# Every build setting of the game in one place: CMake cache values compiled into one
# generated header, blocks_settings.h.
set(OX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

set(BLOCKS_ACHIEVEMENTS
  ACH_ROWS_3 ACH_ROWS_4 ACH_ROWS_5 ACH_COLUMNS_3 ACH_COLUMNS_4 ACH_COLUMNS_5
  ACH_SCORE_1000 ACH_SCORE_3000 ACH_SCORE_5000 ACH_SCORE_10000 ACH_SCORE_20000
  ACH_SCORE_30000 ACH_SCORE_50000 ACH_SCORE_100000
  ACH_JEWELS_100 ACH_JEWELS_200 ACH_ITEM_PURCHASE ACH_GAME_START LB_HIGH_SCORE)
set(BLOCKS_SETTING_LINES "")
foreach(id IN LISTS BLOCKS_ACHIEVEMENTS)
  set(BLOCKS_${id} "${id}" CACHE STRING "Play Games identifier of ${id}")
  string(APPEND BLOCKS_SETTING_LINES "inline constexpr const char* ${id} = \"${BLOCKS_${id}}\";\n")
endforeach()

set(BLOCKS_BANNER_AD_UNIT "ca-app-pub-banner-desktop" CACHE STRING "Ad unit id of the banner")
set(BLOCKS_NATIVE_AD_UNIT "ca-app-pub-native-desktop" CACHE STRING "Ad unit id of the native express view")
set(BLOCKS_STORE_PAGE_URL "https://play.google.com/store/apps/details?id=com.tolvane.oxbow" CACHE STRING "The game's page in the app store")
set(BLOCKS_MORE_GAMES_URL "https://www.tolvane.com/games" CACHE STRING "The web page listing more games")
set(BLOCKS_CAFE_CLIENT_ID "oxbow-desktop-client" CACHE STRING "Community SDK client id")
set(BLOCKS_CAFE_COMMUNITY_ID "28290000" CACHE STRING "Numeric community id")
set(BLOCKS_ASSET_KEY "Oxb0wBl0cksK3y16" CACHE STRING "16-character key of encoded asset files")
set(BLOCKS_XOR_ADDEND "7" CACHE STRING "Addend of the alternating XOR's second byte")

configure_file(${CMAKE_CURRENT_LIST_DIR}/blocks_settings.h.in ${OX_GENERATED_DIR}/blocks_settings.h @ONLY)
