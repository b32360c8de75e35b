<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="euc-kr">
<title>Mivona</title>
<style>
  html, body { margin: 0; padding: 0; width: 100%; height: 100%; overflow: hidden; }
  body {
    background: linear-gradient(160deg, #1b2a4a 0%, #0d1424 70%, #000 100%);
    color: #e8eefc;
    font-family: "Noto Sans CJK KR", "Noto Sans KR", sans-serif;
    display: flex; flex-direction: column; align-items: center; justify-content: center;
    text-align: center;
  }
  .logo { font-size: 30px; font-weight: bold; letter-spacing: 2px; color: #fff; }
  .logo span { color: #5fb4ff; }
  .tag { margin-top: 2px; font-size: 11px; color: #8fa6cf; letter-spacing: 1px; }
  .wait { margin-top: 22px; font-size: 14px; }
  .bar { margin: 10px auto 0; width: 150px; height: 4px; border-radius: 2px; background: #2a3b60; overflow: hidden; }
  .bar div { width: 40%; height: 100%; background: #5fb4ff; border-radius: 2px;
             animation: slide 1.4s ease-in-out infinite alternate; }
  @keyframes slide { from { margin-left: 0; } to { margin-left: 60%; } }
  .note { margin-top: 12px; font-size: 10px; color: #6f82a8; }
</style>
</head>
<body>
  <div class="logo">Mi<span>vona</span></div>
  <div class="tag">인터넷 텔레비전</div>
  <div class="wait">방송을 불러오는 중입니다</div>
  <div class="bar"><div></div></div>
  <div class="note">잠시만 기다려 주십시오</div>
</body>
</html>
