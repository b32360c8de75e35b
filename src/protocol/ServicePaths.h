#pragma once

// The addresses the client asks the service for, below the service's base
// address, with the names of their query fields. The client, the stand-in
// service and the tests all take them from here, so that a page that moves
// moves in one place. Plain character literals: the service's web server
// speaks std::string, the client QString (QLatin1String(path)).
namespace mivona::service_paths {

// Signing in, the visit log and the terms of use.
inline constexpr char Login[] = "/mivona/whoiwon/login.asp"; // ?id=…&password=…
inline constexpr char VisitLog[] = "/mivona/log/log.asp";    // ?id=…
inline constexpr char TermsOfUse[] = "/mivona/whoiwon/yak.htm";

// The banners: the web overlay over the video, and the remote panel's.
inline constexpr char Banner[] = "/mivona/banner/banner.asp";
inline constexpr char PanelBanner[] = "/mivona/banner/banner2.asp";

// The tree categories' menu and list pages (?sub=N, ?list=N).
inline constexpr char CategoryMenu[] = "/mivona/tv/new_ramenu.asp";
inline constexpr char CategoryList[] = "/mivona/tv/new_ralist.asp";

// The browser pages of the pad's categories.
inline constexpr char BroadcastTv[] = "/mivona/brod/new_brod.html";
inline constexpr char CableTv[] = "/mivona/brod/new_cabl.html";
inline constexpr char MusicVideos[] = "/mivona/musicasp/mv.asp";
inline constexpr char LiveMusic[] = "/mivona/musicasp/new_kmusic.asp";

// What the pages' commands ask for: a channel's source (?db=…&List=…),
// one track or video by its list id, and a whole list of them (?list=…).
inline constexpr char ChannelSource[] = "/mivona/tv/new_tvdo.asp";
inline constexpr char OneTrack[] = "/mivona/musicasp/jukeone.asp";
inline constexpr char OneVideo[] = "/mivona/musicasp/mvjukeone.asp";
inline constexpr char TrackList[] = "/mivona/musicasp/jukelist.asp";
inline constexpr char VideoList[] = "/mivona/musicasp/mvjukelist.asp";

// The service's own pages that carry those commands; the client reaches
// them only through the pages above.
inline constexpr char PlayTrackPage[] = "/mivona/musicasp/play.asp";
inline constexpr char PlayVideoPage[] = "/mivona/musicasp/mvplay.asp";
inline constexpr char TrackJukeboxPage[] = "/mivona/musicasp/juke.asp";
inline constexpr char VideoJukeboxPage[] = "/mivona/musicasp/mvjuke.asp";
inline constexpr char ChannelPage[] = "/mivona/brod/channel.asp";

} // namespace mivona::service_paths
