// A little work at load, as a small front end would do.
document.addEventListener('DOMContentLoaded', () => {
  const list = document.createElement('ul');
  for (let i = 1; i <= 20; i++) {
    const item = document.createElement('li');
    item.textContent = `Row ${i}`;
    list.append(item);
  }
  document.getElementById('root').append(list);
});
