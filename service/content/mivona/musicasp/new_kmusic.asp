<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="euc-kr">
<title>Mivona 가요 모음</title>
<style>
  html, body { margin: 0; padding: 0; }
  body {
    background: #f3f5fa; color: #222; font-size: 12px;
    font-family: "Noto Sans CJK KR", "Noto Sans KR", sans-serif;
  }
  header {
    background: linear-gradient(160deg, #1b2a4a, #0d1424); color: #fff;
    padding: 6px 10px; display: flex; align-items: baseline; justify-content: space-between;
  }
  header h1 { margin: 0; font-size: 14px; letter-spacing: 1px; }
  header span { color: #8fa6cf; font-size: 10px; }
  ul { list-style: none; margin: 0; padding: 3px 6px; }
  a {
    display: flex; justify-content: space-between; align-items: center;
    padding: 4px 8px; border-radius: 4px; background: #fff; color: #1b2a4a;
    text-decoration: none; box-shadow: 0 1px 2px rgba(0, 0, 0, 0.08);
  }
  a:hover { background: #e4efff; }
  a em { font-style: normal; font-size: 10px; color: #5f7bb0; }
  li { margin: 2px 0; display: flex; gap: 3px; }
  li a:first-child { flex: 1; }
  a.side { flex: none; padding: 4px 7px; color: #5f7bb0; font-size: 10px; }
  footer { display: flex; gap: 3px; padding: 0 6px 4px; }
  footer a { flex: 1; justify-content: center; padding: 3px 4px; font-size: 10px; color: #5f7bb0; }
</style>
</head>
<body>
<header><h1>가요 모음</h1><span>MUSIC</span></header>
<ul>
  <li><a href="juke.asp?lists=k1-&amp;sel=1">이번 주 인기 가요 <em>3곡 담기</em></a><a class="side" href="play.asp?list=k1&amp;sel=1" title="첫 곡 듣기">▶ 듣기</a></li>
  <li><a href="juke.asp?lists=k2-&amp;sel=1">추억의 가요 <em>3곡 담기</em></a><a class="side" href="play.asp?list=k2&amp;sel=1" title="첫 곡 듣기">▶ 듣기</a></li>
  <li><a href="juke.asp?lists=k3-&amp;sel=1">발라드 모음 <em>2곡 담기</em></a><a class="side" href="play.asp?list=k3&amp;sel=1" title="첫 곡 듣기">▶ 듣기</a></li>
  <li><a href="juke.asp?lists=k4-&amp;sel=1">댄스 음악 <em>3곡 담기</em></a><a class="side" href="play.asp?list=k4&amp;sel=1" title="첫 곡 듣기">▶ 듣기</a></li>
  <li><a href="juke.asp?lists=k5-&amp;sel=1">잔잔한 연주곡 <em>2곡 담기</em></a><a class="side" href="play.asp?list=k5&amp;sel=1" title="첫 곡 듣기">▶ 듣기</a></li>
</ul>
<footer><a href="juke.asp?lists=k1-k2-&amp;sel=1">인기 + 추억 담기</a><a href="juke.asp?lists=k3-k4-k5-&amp;sel=1">발라드 · 댄스 · 연주곡 담기</a></footer>
</body>
</html>
